#pragma once

#include <pugixml.hpp>

// Walking and emptying a pugixml tree without recursion, so that the deep trees a hostile file can
// hold cannot overflow the stack.
namespace Xml {

// Calls enter(node) for every node below `top` in document order until it returns false; returns
// whether every node was entered.
template <typename Enter> bool forEachDescendant(pugi::xml_node top, Enter enter)
{
    pugi::xml_node node = top.first_child();
    while (node) {
        if (!enter(node))
            return false;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (!node.next_sibling()) {
            node = node.parent();
            if (node == top)
                return true;
        }
        node = node.next_sibling();
    }
    return true;
}

// Removes all children of `parent` and everything below them.
void removeAllChildren(pugi::xml_node parent);

} // namespace Xml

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
        if (const pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        pugi::xml_node next = node.next_sibling();
        while (!next) {
            node = node.parent();
            if (node == top)
                return true;
            next = node.next_sibling();
        }
        node = next;
    }
    return true;
}

// Removes all children of `parent` and everything below them.
void removeAllChildren(pugi::xml_node parent);

} // namespace Xml

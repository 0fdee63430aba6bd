#pragma once

#include <pugixml.hpp>

// Emptying a pugixml tree without recursion, so that the deep trees a hostile file can hold cannot
// overflow the stack.
namespace Xml {

// Removes all children of `parent` and everything below them.
void removeAllChildren(pugi::xml_node parent);

} // namespace Xml

#include "xml/XmlTree.h"

namespace Xml {

// Removes the children of `parent` leaf by leaf: pugixml's own removal recurses once per level and
// would overflow the stack on the deep trees a hostile file can hold.
void removeAllChildren(pugi::xml_node parent)
{
    pugi::xml_node node = parent.first_child();
    while (node) {
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        pugi::xml_node above = node.parent();
        above.remove_child(node);
        node = above == parent ? parent.first_child() : above;
    }
}

} // namespace Xml

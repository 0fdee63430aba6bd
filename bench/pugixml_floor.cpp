// The floor of the whole-process figures: a minimal program that parses a file with pugixml
// (read) and prints the tree again (roundtrip), as furrowquill-cli does with its own engine.
//
//   furrowquill-bench-pugixml read|roundtrip FILE

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc != 3 || (std::strcmp(argv[1], "read") != 0 && std::strcmp(argv[1], "roundtrip") != 0)) {
        std::fprintf(stderr, "Usage: furrowquill-bench-pugixml read|roundtrip FILE\n");
        return 2;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(argv[2]);
    if (!result) {
        std::fprintf(stderr, "%s: %s\n", argv[2], result.description());
        return 1;
    }
    if (std::strcmp(argv[1], "roundtrip") == 0) {
        pugi::xml_writer_file writer(stdout);
        document.save(writer, "\t");
    } else {
        std::printf("%s\n", document.document_element().name());
    }
    return 0;
}

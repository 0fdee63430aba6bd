// Writes the benchmark inputs: descriptors of exact sizes in bytes, one kind of bulk each.
//
//   functions   a store item with many function elements (the names of the shipped list)
//   distinct    a store item with many function elements, each naming a function of its own
//   unknown     many elements the program does not know: l10n texts of 100 keys over and over
//   keys        many l10n texts, each of a key of its own
//   multiline   one long English description of many lines
//   oneline     one long English description on a single line
//
// Usage: furrowquill-bench-inputs DIR SIZE...   (sizes in bytes, or with K or M for KiB and MiB)
// Each file is DIR/<kind>-<size>.xml with <size> as given on the command line.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

const std::string lineEnd = "\r\n";

std::string head()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
           "<modDesc descVersion=\"23\">\r\n"
           "\t<author>Bench Mark</author>\r\n"
           "\t<version>1.0.2</version>\r\n"
           "\t<title>\r\n\t\t<de>Messung</de>\r\n\t\t<en>Benchmark</en>\r\n\t</title>\r\n"
           "\t<description>\r\n\t\t<de>Eine Beschreibung für die Messung.</de>\r\n\t\t<en>";
}

std::string middle()
{
    return "</en>\r\n\t</description>\r\n"
           "\t<iconFilename>store.dds</iconFilename>\r\n"
           "\t<multiplayer supported=\"true\"/>\r\n"
           "\t<storeItems>\r\n\t\t<storeItem>\r\n"
           "\t\t\t<name>\r\n\t\t\t\t<de>Ballenpresse</de>\r\n\t\t\t\t<en>Baler</en>\r\n\t\t\t</name>\r\n"
           "\t\t\t<rotation>0</rotation>\r\n"
           "\t\t\t<image active=\"store.dds\" brand=\"krone.dds\"/>\r\n"
           "\t\t\t<price>25000</price>\r\n\t\t\t<dailyUpkeep>40</dailyUpkeep>\r\n"
           "\t\t\t<xmlFilename>baler.xml</xmlFilename>\r\n\t\t\t<brand>Krone</brand>\r\n"
           "\t\t\t<category>balers</category>\r\n"
           "\t\t\t<functions>\r\n";
}

std::string tail()
{
    return "\t\t\t</functions>\r\n\t\t</storeItem>\r\n\t</storeItems>\r\n";
}

const std::string end = "</modDesc>\r\n";

// Words of a description, German letters among them, so that the text is not plain ASCII.
const std::vector<std::string> words = {"Die",     "Presse", "formt", "Ballen", "aus",     "Stroh", "und",
                                        "Heu;",    "größer", "als",   "zuvor",  "mähen",   "drei",  "Meter",
                                        "Breite,", "the",    "baler", "makes",  "bales",   "of",    "straw",
                                        "and",     "hay",    "1500",  "litres", "quickly."};

// Prose of exactly `size` bytes; with `lineLength` > 0 broken into lines of about that many bytes.
std::string prose(std::size_t size, std::size_t lineLength)
{
    std::string text;
    text.reserve(size + 16);
    std::size_t lineStart = 0;
    for (std::size_t i = 0; text.size() < size; ++i) {
        if (lineLength > 0 && text.size() - lineStart >= lineLength) {
            text += lineEnd;
            lineStart = text.size();
        } else if (text.size() > lineStart) {
            text += ' ';
        }
        text += words[i % words.size()];
    }
    text.resize(size);
    // A cut through a multi-byte letter leaves its lead byte dangling: pad in ASCII instead.
    std::size_t keep = size;
    while (keep > 0 && (static_cast<unsigned char>(text[keep - 1]) & 0x80) != 0)
        --keep;
    text.replace(keep, size - keep, size - keep, 'x');
    // Neither a blank nor half a line break at the very end.
    if (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.back() = 'x';
    return text;
}

// As many units as fit in `size` bytes, unit(0), unit(1) and so on, the rest filled with blanks
// between elements.
template <typename Unit> std::string filled(std::size_t size, Unit unit)
{
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0;; ++i) {
        const std::string next = unit(i);
        if (text.size() + next.size() > size)
            break;
        text += next;
    }
    text.append(size - text.size(), ' ');
    return text;
}

// As many copies of the units, taken in turn, as fit in `size` bytes.
std::string repeated(std::size_t size, const std::vector<std::string>& units)
{
    return filled(size, [&](std::size_t i) { return units[i % units.size()]; });
}

// Function elements of names the list does not know, each another: "$l10n_function_bench000001"
// and so on, six digits, so that every unit has the same size.
std::string distinctFunction(std::size_t i)
{
    std::string number = std::to_string(i + 1);
    number.insert(0, 6 - std::min<std::size_t>(6, number.size()), '0');
    return "\t\t\t\t<function>$l10n_function_bench" + number + "</function>" + lineEnd;
}

std::vector<std::string> functionUnits()
{
    std::vector<std::string> units;
    for (const char* name : {"$l10n_function_baler", "$l10n_function_feederBale", "$l10n_function_sprayer"})
        units.push_back(std::string("\t\t\t\t<function>") + name + "</function>" + lineEnd);
    return units;
}

// An l10n text of the key, in English and German.
std::string l10nText(const std::string& name)
{
    return "\t\t<text name=\"" + name + "\">" + lineEnd + "\t\t\t<en>Some words for " + name + "</en>" + lineEnd +
           "\t\t\t<de>Ein paar Wörter für " + name + "</de>" + lineEnd + "\t\t</text>" + lineEnd;
}

std::vector<std::string> l10nUnits()
{
    std::vector<std::string> units;
    for (int i = 0; i < 100; ++i)
        units.push_back(l10nText("bench_text_" + std::to_string(i)));
    return units;
}

// L10n texts of keys each another: "bench_key_000001" and so on, six digits, as distinctFunction().
std::string distinctL10nText(std::size_t i)
{
    std::string number = std::to_string(i + 1);
    number.insert(0, 6 - std::min<std::size_t>(6, number.size()), '0');
    return l10nText("bench_key_" + number);
}

std::string descriptor(const std::string& kind, std::size_t size)
{
    const std::string l10nOpen = "\t<l10n>" + lineEnd;
    const std::string l10nClose = "\t</l10n>" + lineEnd;
    const std::size_t frame = head().size() + middle().size() + tail().size() + end.size();
    const std::size_t defaultFunction = functionUnits().front().size();
    if (size < frame + l10nOpen.size() + l10nClose.size() + defaultFunction + 1) {
        std::cerr << "size " << size << " is too small for a descriptor\n";
        std::exit(2);
    }
    if (kind == "functions")
        return head() + "Baler" + middle() + repeated(size - frame - 5, functionUnits()) + tail() + end;
    if (kind == "distinct")
        return head() + "Baler" + middle() + filled(size - frame - 5, distinctFunction) + tail() + end;
    const std::string oneFunction = functionUnits().front();
    if (kind == "unknown" || kind == "keys") {
        const std::size_t fill = size - frame - 5 - oneFunction.size() - l10nOpen.size() - l10nClose.size();
        const std::string texts = kind == "unknown" ? repeated(fill, l10nUnits()) : filled(fill, distinctL10nText);
        return head() + "Baler" + middle() + oneFunction + tail() + l10nOpen + texts + l10nClose + end;
    }
    const std::size_t textSize = size - frame - oneFunction.size();
    if (kind == "multiline")
        return head() + prose(textSize, 76) + middle() + oneFunction + tail() + end;
    if (kind == "oneline")
        return head() + prose(textSize, 0) + middle() + oneFunction + tail() + end;
    std::cerr << "unknown kind " << kind << "\n";
    std::exit(2);
}

std::size_t parseSize(const std::string& text)
{
    char* rest = nullptr;
    const std::size_t number = std::strtoull(text.c_str(), &rest, 10);
    const std::string unit = rest;
    if (unit == "K")
        return number * 1024;
    if (unit == "M")
        return number * 1024 * 1024;
    if (unit.empty())
        return number;
    std::cerr << "unreadable size " << text << "\n";
    std::exit(2);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::cerr << "Usage: furrowquill-bench-inputs DIR SIZE...\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (int i = 2; i < argc; ++i) {
        const std::size_t size = parseSize(argv[i]);
        for (const char* kind : {"functions", "distinct", "unknown", "keys", "multiline", "oneline"}) {
            const std::string text = descriptor(kind, size);
            if (text.size() != size) {
                std::cerr << kind << ": made " << text.size() << " bytes instead of " << size << "\n";
                return 1;
            }
            std::ofstream(folder / (std::string(kind) + "-" + argv[i] + ".xml"), std::ios::binary) << text;
        }
    }
    return 0;
}

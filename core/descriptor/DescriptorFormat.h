#pragma once

// The names of the descriptor's elements and attributes, and its fixed texts. The tree, in
// document order:
//
//   <modDesc …>                      the document element, kept as the loaded document has it
//     author, version
//     title/de, title/en
//     description/de, description/en
//     iconFilename
//     multiplayer supported="true|false"
//     storeItems/storeItem           only while the shop section is on
//       name/de, name/en
//       rotation
//       image active="<icon file>" brand="<brand image>"
//       price, dailyUpkeep, xmlFilename, brand, category
//       specs: capacity unit="$l10n_unit_liter", combination, fillTypes,
//              neededPower or power, workingWidth   (each only when it has a value)
//       functions/function           one per selected function
namespace DescriptorFormat {

inline constexpr char Author[] = "author";
inline constexpr char Version[] = "version";
inline constexpr char Title[] = "title";
inline constexpr char Description[] = "description";
inline constexpr char German[] = "de";
inline constexpr char English[] = "en";
inline constexpr char IconFilename[] = "iconFilename";
inline constexpr char Multiplayer[] = "multiplayer";
inline constexpr char Supported[] = "supported";
inline constexpr char StoreItems[] = "storeItems";
inline constexpr char StoreItem[] = "storeItem";
inline constexpr char Name[] = "name";
inline constexpr char Rotation[] = "rotation";
inline constexpr char Image[] = "image";
inline constexpr char Active[] = "active";
inline constexpr char Brand[] = "brand";
inline constexpr char Price[] = "price";
inline constexpr char DailyUpkeep[] = "dailyUpkeep";
inline constexpr char XmlFilename[] = "xmlFilename";
inline constexpr char Category[] = "category";
inline constexpr char Specs[] = "specs";
inline constexpr char Capacity[] = "capacity";
inline constexpr char Unit[] = "unit";
inline constexpr char LiterUnit[] = "$l10n_unit_liter";
inline constexpr char Combination[] = "combination";
inline constexpr char FillTypes[] = "fillTypes";
inline constexpr char NeededPower[] = "neededPower";
inline constexpr char Power[] = "power";
inline constexpr char WorkingWidth[] = "workingWidth";
inline constexpr char Functions[] = "functions";
inline constexpr char Function[] = "function";

// The mod's texts by key: <l10n filenamePrefix="P"><text name="KEY"><en>…</en></text></l10n>, and
// the prefix files P_<language>.xml, <l10n><texts><text name="KEY" text="…"/></texts></l10n>.
inline constexpr char L10n[] = "l10n";
inline constexpr char L10nText[] = "text";
inline constexpr char L10nName[] = "name";
inline constexpr char FilenamePrefix[] = "filenamePrefix";
inline constexpr char PrefixTexts[] = "texts";
inline constexpr char PrefixText[] = "text";

inline constexpr char True[] = "true";
inline constexpr char False[] = "false";

// The declaration every descriptor carries: version 1.0, UTF-8, standalone no.
inline constexpr char XmlVersion[] = "1.0";
inline constexpr char XmlEncoding[] = "UTF-8";
inline constexpr char XmlStandalone[] = "no";

} // namespace DescriptorFormat

// EntryName: a zip entry's stored name as text people can read and nobody can forge.
#ifndef VRK_CHECK_ENTRYNAME_H
#define VRK_CHECK_ENTRYNAME_H

#include <string>

namespace vrk {

/// The stored name `raw` as UTF-8 text, decoded as the zip format says: as UTF-8 when the entry's
/// header says so (`utf8`), else as code page 437. Bytes that are not UTF-8 in a UTF-8 name are kept
/// as U+FFFD. Control characters are left in (see `printableEntryName`).
std::string entryNameText(const std::string& raw, bool utf8);

/// `entryNameText` made safe to print on a line of a report: control characters (U+0000 to U+001F,
/// U+007F to U+009F), backslashes and bytes that are not UTF-8 are written as \\xNN (\\u2028 and
/// \\u2029, which end lines too, as \\uNNNN). When the text is not the raw bytes themselves (a code
/// page 437 name with bytes above 0x7F), " [bytes XX XX ...]" follows with the raw bytes in hex.
std::string printableEntryName(const std::string& raw, bool utf8);

/// Whether `raw` is valid UTF-8 (what a name is taken as when its encoding is not known).
bool isUtf8Name(const std::string& raw);

}  // namespace vrk

#endif  // VRK_CHECK_ENTRYNAME_H

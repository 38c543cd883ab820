// vrktool check: packages are built here byte by byte (so every record can be damaged on purpose),
// then damaged one way at a time; each damage must be reported by its code, on the right entry.
#include <gtest/gtest.h>

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Zip/Compress.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../format/SceneGenerator.h"
#include "CheckReportOutput.h"
#include "VrkTool.h"
#include "vrk/check/PackageCheck.h"
#include "vrk/check/SceneCheck.h"
#include "vrk/format/FCRSceneDeserializer.h"
#include "vrk/format/FCRSceneSerializer.h"

namespace vrktool {
namespace {

using vrk::CheckLimits;
using vrk::CheckOffsetBase;
using vrk::checkPackage;
using vrk::CheckProblem;
using vrk::CheckReport;
using vrk::checkScene;
using vrk::CheckSeverity;
using vrk::checkTask;
using vrk::SceneSummary;
using vrk::TaskSummary;

// Appends the low `bytes` bytes of `value`, least significant first, the order in which zip
// records keep their numbers. Higher bytes are dropped without notice: 0x12345 in 2 bytes appends
// 45 23. `bytes` may be 8 at most, because a 64-bit value cannot be shifted by 64.
void putLE(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Overwrites bytes in place and keeps the length, so the offsets in a Layout stay valid after it.
// The whole field has to lie inside `out`, as the index is not checked.
void setLE(std::string& out, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Goes from the highest byte down, shifting what it has by 8 each time. The cast to unsigned char
// keeps a byte of 0x80 or more from being sign-extended over the bytes already read.
std::uint32_t getLE32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Negative window bits make zlib write a bare deflate stream, without its own header and checksum,
// which is what a zip entry holds. The buffer has the size deflateBound gives, so a single call
// with Z_FINISH can end the stream; the string is then cut to the bytes produced.
std::string rawDeflate(const std::string& data) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, data.size()), '\0');
    // zlib declares its input pointer without const in its default configuration, but deflate only
    // reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::uint32_t crcOf(const std::string& data) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

// `data` is always the plain content, also for a deflated entry; zipOf compresses it while
// building. An initialiser that leaves out `deflated` makes a stored entry.
struct Entry {
    std::string name;
    std::string data;
    bool deflated = false;
};

// Where the builder put each entry, for damaging it.
struct Layout {
    // These lists are indexed like the entries given to zipOf, and their offsets count from the
    // start of the archive. A damage that inserts or removes bytes makes the offsets behind that
    // place stale, so it has to come last in its case.
    std::vector<std::size_t> localHeaders;
    std::vector<std::size_t> dataStarts;
    // Counted from the start of the directory while zipOf is building, and from the start of the
    // archive once it returns.
    std::vector<std::size_t> centralRecords;
    std::size_t directory = 0;
    // The end record is 22 bytes long and closes the archive. A last directory record whose
    // comment length is set to 22 therefore runs exactly to the package's end, and with 21 one
    // byte is left over. In the zip64 form two more records stand between the directory and this
    // offset.
    std::size_t end = 0;
};

// Chooses where a reader of the local header finds the sizes: in the header itself, in a
// descriptor behind the data, or in a zip64 extra field with the 32-bit fields set to all ones.
enum class Sizes { InHeaders, AfterData, Zip64 };

// A zip archive as common writers make it: local header, data (and a data descriptor when the sizes
// follow the data), the central directory, zip64 end records when asked, the end record.
std::string zipOf(const std::vector<Entry>& entries, Sizes sizes = Sizes::InHeaders,
                  Layout* layout = nullptr) {
    Layout where;
    std::string zip;
    std::string directory;
    for (const Entry& entry : entries) {
        const std::string stored = entry.deflated ? rawDeflate(entry.data) : entry.data;
        // The checksum covers the plain data even when the entry is deflated, while the compressed
        // size is that of `stored`.
        const std::uint32_t crc = crcOf(entry.data);
        const bool after = sizes == Sizes::AfterData;
        const bool zip64 = sizes == Sizes::Zip64;
        const std::uint16_t flags = after ? 8 : 0;
        const std::uint16_t method = entry.deflated ? 8 : 0;
        std::string extra;
        if (zip64) {
            // The extra field has id 1 and 16 bytes of content. The uncompressed size comes first
            // here, the other way round from the header's own two size fields.
            putLE(extra, 1, 2), putLE(extra, 16, 2), putLE(extra, entry.data.size(), 8),
                putLE(extra, stored.size(), 8);
        }
        const std::size_t localOffset = zip.size();
        where.localHeaders.push_back(localOffset);
        // The fixed part takes 30 bytes, and the damages below reach into it by number: method at
        // 8, CRC-32 at 14, compressed size at 18, uncompressed size at 22, name at 30. Adding or
        // moving a field here would send those edits to the wrong place.
        putLE(zip, 0x04034b50, 4), putLE(zip, zip64 ? 45 : 20, 2), putLE(zip, flags, 2),
            putLE(zip, method, 2);
        putLE(zip, 0, 4);  // time and date
        putLE(zip, after ? 0 : crc, 4);
        putLE(zip, after ? 0 : zip64 ? 0xFFFFFFFF : stored.size(), 4);
        putLE(zip, after ? 0 : zip64 ? 0xFFFFFFFF : entry.data.size(), 4);
        putLE(zip, entry.name.size(), 2), putLE(zip, extra.size(), 2);
        zip += entry.name + extra;
        where.dataStarts.push_back(zip.size());
        zip += stored;
        // The descriptor is 16 bytes: signature, checksum, compressed size, uncompressed size. It
        // is written for stored entries too, so a reader cannot learn their length from the local
        // header.
        if (after)
            putLE(zip, 0x08074b50, 4), putLE(zip, crc, 4), putLE(zip, stored.size(), 4),
                putLE(zip, entry.data.size(), 4);

        std::string centralExtra;
        if (zip64) {
            // The directory's extra field is 8 bytes longer than the local one, because it also
            // carries the offset of the local header.
            putLE(centralExtra, 1, 2), putLE(centralExtra, 24, 2), putLE(centralExtra, entry.data.size(), 8);
            putLE(centralExtra, stored.size(), 8), putLE(centralExtra, localOffset, 8);
        }
        where.centralRecords.push_back(directory.size());
        // The fixed part takes 46 bytes. The damages below use flags at 8, method at 10, CRC-32 at
        // 16, compressed size at 20, uncompressed size at 24, comment length at 32, local header
        // offset at 42 and the name at 46.
        putLE(directory, 0x02014b50, 4), putLE(directory, zip64 ? 45 : 20, 2),
            putLE(directory, zip64 ? 45 : 20, 2);
        putLE(directory, flags, 2), putLE(directory, method, 2), putLE(directory, 0, 4),
            putLE(directory, crc, 4);
        putLE(directory, zip64 ? 0xFFFFFFFF : stored.size(), 4);
        putLE(directory, zip64 ? 0xFFFFFFFF : entry.data.size(), 4);
        putLE(directory, entry.name.size(), 2), putLE(directory, centralExtra.size(), 2),
            putLE(directory, 0, 2);
        putLE(directory, 0, 2), putLE(directory, 0, 2), putLE(directory, 0, 4);
        putLE(directory, zip64 ? 0xFFFFFFFF : localOffset, 4);
        directory += entry.name + centralExtra;
    }
    where.directory = zip.size();
    // The directory's start is known only after the last entry has been written, so the offsets
    // noted while building are moved here in one go.
    for (std::size_t& record : where.centralRecords) record += where.directory;
    zip += directory;
    if (sizes == Sizes::Zip64) {
        const std::size_t zip64End = zip.size();
        // 44 is the length of what follows this field: the whole record has 56 bytes, less 4 for
        // the signature and 8 for the field itself.
        putLE(zip, 0x06064b50, 4), putLE(zip, 44, 8), putLE(zip, 45, 2), putLE(zip, 45, 2), putLE(zip, 0, 4);
        putLE(zip, 0, 4), putLE(zip, entries.size(), 8), putLE(zip, entries.size(), 8);
        putLE(zip, directory.size(), 8), putLE(zip, where.directory, 8);
        // The locator holds the offset of the zip64 end record, which a reader coming from the end
        // of the file needs in order to find it.
        putLE(zip, 0x07064b50, 4), putLE(zip, 0, 4), putLE(zip, zip64End, 8), putLE(zip, 1, 4);
    }
    where.end = zip.size();
    const bool zip64 = sizes == Sizes::Zip64;
    putLE(zip, 0x06054b50, 4), putLE(zip, 0, 2), putLE(zip, 0, 2);
    // The zip64 form fills both entry counts and the directory offset with ones, which sends a
    // reader to the zip64 record. The directory size is written as it is in each form. The damages
    // below change the total count at 10 and the directory offset at 16.
    putLE(zip, zip64 ? 0xFFFF : entries.size(), 2), putLE(zip, zip64 ? 0xFFFF : entries.size(), 2);
    putLE(zip, directory.size(), 4), putLE(zip, zip64 ? 0xFFFFFFFF : where.directory, 4), putLE(zip, 0, 2);
    if (layout != nullptr) *layout = where;
    return zip;
}

using Resolutions = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Builds a 12-byte header and one record per camera: 40 zero bytes, one more byte from version 2
// on, then width and height. A camera thus takes 48 bytes in version 1 and 49 in version 2, and
// two cameras in version 2 give 12 + 98 = 110 bytes. Later tests compute offsets from these
// lengths.
std::string taskFile(std::uint32_t version, const Resolutions& cameras) {
    std::string bytes = "zcrt";
    putLE(bytes, version, 4), putLE(bytes, cameras.size(), 4);
    for (const auto& camera : cameras) {
        bytes += std::string(40, '\0');
        if (version >= 2) bytes += '\1';
        putLE(bytes, camera.first, 4), putLE(bytes, camera.second, 4);
    }
    return bytes;
}

// A random scene of `version` whose meshes name materials that exist.
// A generated scene whose meshes name materials that exist, and whose materials name `maps` as their
// diffuse map, one after the other (no map when empty), and no normal map.
std::string sceneFile(std::uint32_t version, std::uint32_t seed,
                      const std::vector<std::u16string>& maps = {u"textures/wood.png"}) {
    vrk::FCRScene scene = vrk::testing::SceneGenerator(seed).scene(version);
    for (std::size_t i = 0; i < scene.Meshes.size(); ++i) {
        const std::size_t materials = scene.Materials.size();
        // Indices count from 1 and wrap round: with 3 materials, meshes 0 to 3 get 1, 2, 3, 1. A
        // scene without materials uses 0.
        scene.Meshes[i].MaterialIndex = materials == 0 ? 0 : static_cast<std::int32_t>(1 + i % materials);
    }
    for (std::size_t i = 0; i < scene.Materials.size(); ++i) {
        // The choice goes by position, so of two maps the second falls to materials 1, 3, 5 and so
        // on; the test for missing maps counts on that.
        scene.Materials[i].DiffuseMap = maps.empty() ? u"" : maps[i % maps.size()];
        // With no normal maps left, the number of maps a scene names equals its number of
        // materials whenever `maps` is not empty.
        scene.Materials[i].NormalMap.clear();
    }
    std::ostringstream bytes;
    ::testing::internal::CaptureStdout();  // the scene writer's material lines
    EXPECT_TRUE(vrk::FCRSceneSerializer(scene).serialize(bytes));
    ::testing::internal::GetCapturedStdout();
    return bytes.str();
}

// The sequence of mt19937 is fixed by the C++ standard, so a size and seed give the same bytes on
// each run and platform.
std::string randomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// Compressible but not trivially: words from a small vocabulary.
std::string textBytes(std::size_t size, std::uint32_t seed) {
    // The 7 in the loop below is the number of these words and has to change with them.
    static const char* const words[] = {"vertex ", "normal ", "face ", "uv ", "0.125 ", "-3.5 ", "\n"};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size) text += words[random() % 7];
    // The last word may run past the wanted size and is cut here.
    text.resize(size);
    return text;
}

// The entries of a good package: the task, a scene, a stored texture, a deflated mesh file, and a
// stored entry with a long name whose data holds a data descriptor's signature.
std::vector<Entry> goodEntries() {
    // Signature, checksum and two sizes make up a complete 16-byte descriptor in the middle of
    // stored data. A reader that ended the entry at the first signature it met would stop too
    // early, which matters in the form where the sizes come after the data.
    std::string lookalike = "PK\x07\x08";
    putLE(lookalike, 0, 4), putLE(lookalike, 5, 4), putLE(lookalike, 5, 4);
    // The order is relied on: the damage cases use index 0 for the task, 1 for the scene, 2 for
    // the stored texture and 3 for the deflated mesh. The long name has 60006 bytes, which still
    // fits the 2-byte length field.
    return {{"CRTask", taskFile(2, {{1920, 1080}, {1280, 720}}), true},
            {"scene/scene.vrk", sceneFile(6, 11), true},
            {"textures/wood.png", randomBytes(600000, 1), false},
            {"meshes/chair.obj", textBytes(300000, 2), true},
            {"notes/" + std::string(60000, 'n'), "before " + lookalike + " after", false}};
}

struct Checked {
    CheckReport report;
    // The return value of checkPackage, which is separate from the problems found: a package cut
    // off in the middle is still expected to give true here.
    bool readable;
};

// Each call works on its own stream and report, so results never mix. No function for reading at
// an offset is passed, so the bytes come through the stream.
Checked check(const std::string& package, const CheckLimits& limits = CheckLimits()) {
    std::istringstream input(package);
    Checked checked;
    checked.readable = checkPackage(input, checked.report, limits);
    return checked;
}

// Repeated codes collapse in the set, so it shows which kinds of problem an entry has but not how
// many. The empty name selects the problems of the archive as a whole.
std::set<std::string> codesFor(const CheckReport& report, const std::string& entry) {
    std::set<std::string> codes;
    for (const CheckProblem& problem : report.problems()) {
        if (problem.entry == entry) codes.insert(problem.code);
    }
    return codes;
}

// Gives the report as the command's text output, used in failure messages and, for long stored
// entries, to compare whole reports with each other.
std::string describe(const CheckReport& report) {
    std::ostringstream text;
    writeCheckText(report, text, "package");
    return text.str();
}

TEST(PackageCheck, GoodPackagesReportNothingWhateverTheirZipForm) {
    CheckLimits smallBuffer;
    smallBuffer.bufferBytes = 0;  // the smallest: records and data straddle its refills
    // Three zip forms with two buffer sizes make six runs over the same contents, and each has to
    // give the same clean result.
    for (Sizes sizes : {Sizes::InHeaders, Sizes::AfterData, Sizes::Zip64}) {
        for (const CheckLimits& limits : {CheckLimits(), smallBuffer}) {
            const Checked checked = check(zipOf(goodEntries(), sizes), limits);
            EXPECT_TRUE(checked.readable);
            // Warnings are added in because a false warning on a good package is a failure too.
            EXPECT_EQ(checked.report.errorCount() + checked.report.warningCount(), 0u)
                << describe(checked.report);
            EXPECT_EQ(checked.report.entryCount, 5u);
            ASSERT_EQ(checked.report.tasks.size(), 1u);
            // The outer parentheses keep the preprocessor from taking the commas inside the braces
            // as separators of macro arguments.
            EXPECT_EQ(checked.report.tasks[0].resolutions, (Resolutions{{1920, 1080}, {1280, 720}}));
            ASSERT_EQ(checked.report.scenes.size(), 1u);
            EXPECT_EQ(checked.report.scenes[0].version, 6u);
        }
    }
}

TEST(PackageCheck, ReadsAPackageWrittenByPocoZip) {
    std::ostringstream zip;
    // The false tells Poco that the output cannot seek, so it cannot go back to a local header to
    // fill in sizes. This gives a package from an independent writer beside those of zipOf.
    Poco::Zip::Compress compress(zip, false);
    for (const Entry& entry : goodEntries()) {
        std::istringstream data(entry.data);
        compress.addFile(data, Poco::DateTime(), entry.name,
                         entry.deflated ? Poco::Zip::ZipCommon::CM_DEFLATE : Poco::Zip::ZipCommon::CM_STORE);
    }
    // Closing writes the directory and end record, so the bytes can be taken only after it.
    compress.close();
    const Checked checked = check(zip.str());
    EXPECT_EQ(checked.report.errorCount() + checked.report.warningCount(), 0u) << describe(checked.report);
    EXPECT_EQ(checked.report.entryCount, 5u);
}

TEST(PackageCheck, EverySceneVersionIsReadAndCounted) {
    for (std::uint32_t version = 1; version <= 6; ++version) {
        const std::string scene = sceneFile(version, 100 + version);
        const Checked checked = check(zipOf({{"CRTask", taskFile(1, {{800, 600}})}, {"s.vrk", scene, true}}));
        // Only errors are ruled out: the scene's materials name a texture that is not packed here,
        // which may bring warnings.
        EXPECT_FALSE(checked.report.hasErrors()) << "version " << version << "\n" << describe(checked.report);
        ASSERT_EQ(checked.report.scenes.size(), 1u);
        EXPECT_EQ(checked.report.scenes[0].version, version);
        // The counts are those the library's own reader finds.
        vrk::FCRSceneDeserializer reader;
        std::istringstream stream(scene);
        ASSERT_TRUE(reader.deserialize(stream));
        EXPECT_EQ(checked.report.scenes[0].meshes, reader.Scene.Meshes.size());
        EXPECT_EQ(checked.report.scenes[0].materials, reader.Scene.Materials.size());
    }
}

// One damage each: the package is made good, then `damage` changes its bytes.
struct DamageCase {
    const char* what;
    // Gets a copy of the good package and the offsets of that good package. The offsets are not
    // updated, so a case that shifts bytes can make just one edit.
    std::function<void(std::string&, const Layout&)> damage;
    std::string entry;            // the entry the problem is reported on ("" for the archive)
    std::set<std::string> codes;  // any of these will do
    bool damaged = true;          // false: readable as it is (only warnings)
};

TEST(PackageCheck, EachDamageIsReportedOnItsEntry) {
    // Where several codes are listed, the outcome depends on what the changed bit meant. In
    // deflated data a flipped bit can make the stream invalid, change the length of the output, or
    // change only its content, so "deflate", "size" and "crc" are all right answers.
    const std::vector<DamageCase> cases = {
        {"a flipped byte in stored data",
         [](std::string& zip, const Layout& at) { zip[at.dataStarts[2] + 5000] ^= 0x10; },
         "textures/wood.png",
         {"crc"}},
        {"a flipped byte in deflated data",
         [](std::string& zip, const Layout& at) { zip[at.dataStarts[3] + 700] ^= 0x10; },
         "meshes/chair.obj",
         {"crc", "deflate", "size"}},
        {"the file cut off inside an entry's data",
         [](std::string& zip, const Layout& at) { zip.resize(at.dataStarts[3] + 100); },
         "meshes/chair.obj",
         {"cut-off"}},
        {"the file cut off inside the central directory",
         [](std::string& zip, const Layout& at) { zip.resize(at.directory + 60); },
         "",
         {"cut-off"}},
        // Readers that go by the directory give no more bytes than it says (the CRC-32 then fails),
        // and read past a size beyond the data: damage, and a warning.
        {"a central directory size short of the data",
         [](std::string& zip, const Layout& at) { setLE(zip, at.centralRecords[2] + 24, 69999, 4); },
         "textures/wood.png",
         {"size"}},
        {"a central directory size beyond the data",
         [](std::string& zip, const Layout& at) { setLE(zip, at.centralRecords[3] + 24, 6999999, 4); },
         "meshes/chair.obj",
         {"size"},
         false},
        {"a central directory CRC-32 that disagrees with the local header",
         [](std::string& zip, const Layout& at) { zip[at.centralRecords[2] + 16] ^= 1; },
         "textures/wood.png",
         {"directory-mismatch"}},
        // unzip goes on with the directory's name; the uploader looks its task up by the local one.
        {"a central directory name that disagrees with the local header",
         [](std::string& zip, const Layout& at) { zip[at.centralRecords[2] + 46] = 'T'; },
         "textures/wood.png",
         {"local-mismatch"},
         false},
        {"a central directory name of the task that disagrees with the local header",
         [](std::string& zip, const Layout& at) { zip[at.centralRecords[0] + 46] = 'c'; },
         "CRTask",
         {"directory-mismatch"}},
        {"two directory records for one entry's data",
         [](std::string& zip, const Layout& at) {
             // The mesh's record now gives the texture's local header, so records 2 and 3 both
             // claim the data of entry 2 and nothing claims the mesh's own.
             setLE(zip, at.centralRecords[3] + 42, at.localHeaders[2], 4);
         },
         "meshes/chair.obj",
         {"overlap"}},
        {"a directory record pointing inside another entry's data",
         [](std::string& zip, const Layout& at) {
             // Eight bytes into the texture's data no local header begins, but the offset still
             // falls within the range that entry occupies.
             setLE(zip, at.centralRecords[3] + 42, at.dataStarts[2] + 8, 4);
         },
         "meshes/chair.obj",
         {"overlap"}},
        {"a directory record pointing past the entries",
         [](std::string& zip, const Layout& at) { setLE(zip, at.centralRecords[3] + 42, at.end + 1000, 4); },
         "meshes/chair.obj",
         {"directory-offset"}},
        {"an end record that miscounts the entries",
         [](std::string& zip, const Layout& at) { setLE(zip, at.end + 10, 3, 2); },
         "",
         {"end-record"}},
        {"an end record with the wrong directory offset",
         [](std::string& zip, const Layout& at) { setLE(zip, at.end + 16, at.directory - 1, 4); },
         "",
         {"end-record"}},
        {"bytes that belong to no record",
         [](std::string& zip, const Layout& at) { zip.insert(at.localHeaders[1], "garbage!"); },
         "",
         {"unexpected"}},
        {"a declared size smaller than the inflated data",
         [](std::string& zip, const Layout& at) {
             // Both headers are changed alike, so they agree on 1000 and only the 300000 bytes
             // that come out of the data contradict them.
             setLE(zip, at.localHeaders[3] + 22, 1000, 4);
             setLE(zip, at.centralRecords[3] + 24, 1000, 4);
         },
         "meshes/chair.obj",
         {"size"}},
        {"a compression method that cannot be verified",
         [](std::string& zip, const Layout& at) {
             // Method 99 goes into both headers. With it in one of them alone, the disagreement
             // would be reported instead, as two later cases show for the local header.
             setLE(zip, at.localHeaders[2] + 8, 99, 2);
             setLE(zip, at.centralRecords[2] + 10, 99, 2);
         },
         "textures/wood.png",
         {"unverifiable"},
         false},
        {"an entry encrypted by the directory, not by its local header",
         [](std::string& zip, const Layout& at) { zip[at.centralRecords[2] + 8] |= 1; },
         "textures/wood.png",
         {"directory-mismatch"}},
        // unzip reads stored data by the local size, zipfile by the uncompressed one.
        {"a stored entry's directory compressed size beyond its data",
         [](std::string& zip, const Layout& at) {
             // The texture is stored with 600000 bytes. The directory now says 601000, while the
             // local header and both uncompressed sizes keep the true number.
             setLE(zip, at.centralRecords[2] + 20, getLE32(zip, at.centralRecords[2] + 20) + 1000, 4);
         },
         "textures/wood.png",
         {"size"},
         false},
        // unzip decodes by the local header's method where it has that method.
        {"a local method unzip decodes by (shrunk) that is not the directory's",
         [](std::string& zip, const Layout& at) { setLE(zip, at.localHeaders[3] + 8, 1, 2); },
         "meshes/chair.obj",
         {"directory-mismatch"}},
        {"a local method unzip does not have, not the directory's",
         [](std::string& zip, const Layout& at) { setLE(zip, at.localHeaders[3] + 8, 99, 2); },
         "meshes/chair.obj",
         {"local-mismatch"},
         false},
        {"the UTF-8 flag in the directory only, on an ASCII name",
         [](std::string& zip, const Layout& at) { zip[at.centralRecords[2] + 9] |= 0x08; },
         "textures/wood.png",
         {"local-mismatch"},
         false},
        // unzip reads past a last record running into the end record while a byte follows it.
        {"the last directory record running into the end record",
         [](std::string& zip, const Layout& at) { setLE(zip, at.centralRecords.back() + 32, 21, 2); },
         "",
         {"end-record"},
         false},
        {"the last directory record running to the package's end",
         [](std::string& zip, const Layout& at) { setLE(zip, at.centralRecords.back() + 32, 22, 2); },
         "",
         {"end-record"}},
    };
    Layout layout;
    const std::string good = zipOf(goodEntries(), Sizes::InHeaders, &layout);
    for (const DamageCase& damageCase : cases) {
        // Each case starts from a fresh copy, so damages never add up and the one layout fits them
        // all.
        std::string zip = good;
        damageCase.damage(zip, layout);
        const Checked checked = check(zip);
        EXPECT_TRUE(checked.readable) << damageCase.what;
        const std::set<std::string> codes = codesFor(checked.report, damageCase.entry);
        // One of the listed codes is enough; the same damage may bring further codes on that
        // entry.
        const bool found = std::any_of(codes.begin(), codes.end(), [&](const std::string& code) {
            return damageCase.codes.count(code) > 0;
        });
        EXPECT_TRUE(found) << damageCase.what << ":\n" << describe(checked.report);
        // The other entries are untouched by most damages: the scene and task still read.
        EXPECT_EQ(checked.report.hasErrors(), damageCase.damaged) << damageCase.what;
    }
}

TEST(PackageCheck, DamageInsideTheTaskAndSceneIsReportedWithItsEntryOffset) {
    std::string scene = sceneFile(6, 11);
    // The four bytes at 36 of the scene hold the offset of the section, and the section opens with
    // its count. So many meshes cannot fit in the bytes that follow.
    setLE(scene, getLE32(scene, 36), 0x7FFFFFFF, 4);  // the geometry section's mesh count
    // The width of 0 makes the second camera invalid while the first stays good, so the reported
    // offset has to point past the first.
    Resolutions cameras{{1920, 1080}, {0, 720}};
    const Checked checked =
        check(zipOf({{"CRTask", taskFile(2, cameras), true}, {"scene.vrk", scene, true}}));
    std::vector<CheckProblem> inside;
    for (const CheckProblem& problem : checked.report.problems()) {
        // Keeps the problems whose offset counts within the entry's own contents. Both entries are
        // deflated, so these are positions in the inflated bytes, not in the package.
        if (problem.base == CheckOffsetBase::Entry) inside.push_back(problem);
    }
    ASSERT_EQ(inside.size(), 2u) << describe(checked.report);
    EXPECT_EQ(inside[0].entry, "CRTask");
    EXPECT_EQ(inside[0].code, "resolution");
    // 12 header bytes and one 49-byte camera put the second camera at 61.
    EXPECT_EQ(inside[0].offset, 12u + 49u);  // the second camera
    EXPECT_EQ(inside[1].entry, "scene.vrk");
    EXPECT_EQ(inside[1].code, "count");
    EXPECT_EQ(inside[1].offset, getLE32(scene, 36));
}

TEST(PackageCheck, ArchiveWarningsAndTheMissingTask) {
    // A path that climbs out with ".." and an absolute path are both reported as name problems,
    // and the second "a" as a duplicate. None of the four entries is the task, which is reported
    // on the archive under the empty name.
    const Checked checked =
        check(zipOf({{"../outside.txt", "x"}, {"/etc/passwd", "y"}, {"a", "1"}, {"a", "2"}}));
    EXPECT_EQ(codesFor(checked.report, "../outside.txt"), std::set<std::string>{"name"});
    EXPECT_EQ(codesFor(checked.report, "/etc/passwd"), std::set<std::string>{"name"});
    EXPECT_EQ(codesFor(checked.report, "a"), std::set<std::string>{"duplicate"});
    EXPECT_EQ(codesFor(checked.report, ""), std::set<std::string>{"task-missing"});
    EXPECT_EQ(checked.report.warningCount(), 2u);

    // The four bytes stand behind the end record, so each entry and the directory can still be
    // read; this has to stay short of an error.
    std::string trailing = zipOf({{"CRTask", taskFile(1, {{1, 1}})}}) + "tail";
    const Checked withTail = check(trailing);
    EXPECT_FALSE(withTail.report.hasErrors());
    EXPECT_EQ(codesFor(withTail.report, ""), std::set<std::string>{"trailing-bytes"});
}

// The format verdict on a scene is the library's strict reader's (as `vrktool --strict dump` gives
// it): over seeded damages to a scene's bytes, check reports a format error on it exactly when that
// reader fails; what else it finds is marked as about the contents.
TEST(PackageCheck, SceneFormatVerdictsAreTheLibrarysStrictReaders) {
    const std::string good = sceneFile(6, 7);
    // The fixed seed gives the same 300 damages on each run, so a failure can be repeated from the
    // byte position in its message.
    std::mt19937 random(26);
    for (int round = 0; round < 300; ++round) {
        std::string scene = good;
        const std::size_t at = random() % scene.size();
        // The mask lies between 1 and 255. It is never 0, so the byte really changes in each
        // round.
        scene[at] = static_cast<char>(scene[at] ^ (1 + random() % 255));
        if (scene.compare(0, 4, "zcrm") != 0) continue;
        vrk::FCRSceneDeserializer reader;
        std::istringstream stream(scene);
        // A read that runs short can leave the stream failed although the call returned true, so
        // both have to be good for a strict pass.
        const bool strict = reader.deserialize(stream) && !stream.fail();
        const Checked checked = check(zipOf({{"CRTask", taskFile(2, {{800, 600}})}, {"s.vrk", scene, true}}));
        bool formatError = false;
        for (const CheckProblem& problem : checked.report.problems()) {
            if (problem.entry != "s.vrk") continue;
            // Only an error that is not about the contents counts as a format error; warnings and
            // content errors leave the verdict alone.
            if (problem.severity == CheckSeverity::Error && !problem.content) formatError = true;
            if (strict) EXPECT_TRUE(problem.content) << "byte " << at << ": " << problem.message;
        }
        EXPECT_EQ(formatError, !strict) << "byte " << at << "\n" << describe(checked.report);
    }
}

// A map is found by its file name, whatever its folder and case; one not packed is a warning on the
// scene, about its contents, and counted.
TEST(PackageCheck, TheMapsAScenesMaterialsNameAreInThePackage) {
    // Materials 0, 2, 4 and so on name the wood map by a foreign folder and in capitals, and the
    // others name a stone map that is not packed.
    const std::string scene = sceneFile(6, 11, {u"C:\\exports\\Textures\\WOOD.png", u"textures/stone.png"});
    const Checked checked = check(zipOf({{"CRTask", taskFile(2, {{800, 600}})},
                                         {"scene.vrk", scene, true},
                                         {"textures/wood.png", randomBytes(100, 3)}}));
    ASSERT_EQ(checked.report.scenes.size(), 1u);
    const vrk::SceneSummary& summary = checked.report.scenes[0];
    // With a single material the stone map would never be named and the counts below would prove
    // nothing, so the test stops here in that case.
    ASSERT_GE(summary.materials, 2u) << describe(checked.report);
    EXPECT_EQ(summary.maps, summary.materials);
    // Rounding down is right because the first material gets the packed map: of 5 materials, 1 and
    // 3 name the missing one, and 5 / 2 is 2.
    EXPECT_EQ(summary.mapsMissing, summary.materials / 2);
    // The package holds a single scene, so the totals of the report have to equal that scene's own
    // counts.
    EXPECT_EQ(checked.report.mapsNamed, summary.maps);
    EXPECT_EQ(checked.report.mapsMissing, summary.mapsMissing);
    EXPECT_FALSE(checked.report.hasErrors()) << describe(checked.report);
    std::size_t warnings = 0;
    for (const CheckProblem& problem : checked.report.problems()) {
        if (problem.code != "map-missing") continue;
        ++warnings;
        EXPECT_EQ(problem.entry, "scene.vrk");
        EXPECT_TRUE(problem.content);
        // The message has to give the field and the path as the material has them, not only the
        // file name used for the search.
        EXPECT_NE(problem.message.find("DiffuseMap \"textures/stone.png\""), std::string::npos)
            << problem.message;
    }
    EXPECT_EQ(warnings, summary.mapsMissing);
}

// Names are bytes someone else chose: none may forge a line of the report or reach the terminal as
// control codes; a name without the UTF-8 flag is code page 437, shown with its bytes.
TEST(PackageCheck, NamesCannotForgeTheReport) {
    // The newline would start a line that looks like the task's own, and the escape sequence would
    // clear a terminal.
    const std::string forged = std::string("x\nCRTask: task version 2\x1b[2J\xff.png");
    const std::string cp437 = "caf\x82.png";
    // Each odd name is packed twice to provoke a duplicate problem, which is what brings the name
    // into the report.
    const Checked checked = check(zipOf(
        {{"CRTask", taskFile(2, {{800, 600}})}, {forged, "a"}, {forged, "b"}, {cp437, "c"}, {cp437, "d"}}));
    std::ostringstream text;
    writeCheckText(checked.report, text, "package");
    EXPECT_EQ(text.str().find('\x1b'), std::string::npos) << text.str();
    // Without the UTF-8 flag 0xFF is code page 437's no-break space.
    EXPECT_NE(text.str().find("x\\x0aCRTask: task version 2\\x1b[2J\xC2\xA0.png [bytes 78 0a 43 52"),
              std::string::npos)
        << text.str();
    EXPECT_EQ(text.str().find("\nCRTask: task version 2\x1b"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("caf\xC3\xA9.png [bytes 63 61 66 82 2e 70 6e 67]: appears more than once"),
              std::string::npos)
        << text.str();
    std::ostringstream json;
    writeCheckJson(checked.report, json, "package");
    const Poco::JSON::Object::Ptr document =
        Poco::JSON::Parser().parse(json.str()).extract<Poco::JSON::Object::Ptr>();
    const Poco::JSON::Array::Ptr problems = document->getArray("problems");
    // One problem per repeated name, in the order of the entries: index 0 belongs to the forged
    // name and index 1 to the code page 437 one.
    ASSERT_EQ(problems->size(), 2u) << json.str();
    EXPECT_EQ(problems->getObject(1)->getValue<std::string>("entry"), "caf\xC3\xA9.png");
    // The converted name alone does not show which bytes the package holds, so the JSON gives
    // those beside it: here 82, where the name has C3 A9.
    EXPECT_EQ(problems->getObject(1)->getValue<std::string>("entryBytes"), "63 61 66 82 2e 70 6e 67");
}

TEST(PackageCheck, ContentChecksFindTheFirstProblem) {
    const std::string scene = sceneFile(6, 11);
    struct ContentCase {
        const char* what;
        std::function<void(std::string&)> damage;
        std::string code;
    };
    // The cases edit the scene header by number: the version is at 4, and section offsets stand at
    // 28 for the lights, 36 for the geometry and 44 for the materials. Version 7 is one past the
    // highest that the tests above read.
    const std::vector<ContentCase> cases = {
        {"cut inside the header", [](std::string& s) { s.resize(40); }, "cut-off"},
        {"an unknown version", [](std::string& s) { setLE(s, 4, 7, 4); }, "scene-version"},
        {"a section offset inside the header", [](std::string& s) { setLE(s, 44, 10, 4); }, "section-offset"},
        {"a section offset past the end", [](std::string& s) { setLE(s, 28, s.size(), 4); },
         "section-offset"},
        {"an unknown light tag",
         [](std::string& s) {
             // Follows the header to the light section, sets its count to 1 and puts 9 in the two
             // bytes behind it, where the first light's tag stands. Writing the count as well
             // makes the case work however many lights the scene came with.
             const std::uint32_t lights = getLE32(s, 28);
             setLE(s, lights, 1, 4);
             setLE(s, lights + 4, 9, 2);
         },
         "light-tag"},
        {"a mesh naming a missing material",
         [](std::string& s) {
             // Setting the count to zero leaves the geometry as it was, but the meshes still carry
             // indices from 1 up, which now name nothing.
             setLE(s, getLE32(s, 44), 0, 4);  // no materials
         },
         "material-index"},
        {"cut inside the last section", [](std::string& s) { s.resize(s.size() - 3); }, "cut-off"},
    };
    for (const ContentCase& contentCase : cases) {
        std::string damaged = scene;
        contentCase.damage(damaged);
        SceneSummary summary;
        // checkScene is given the bare scene bytes, so no zip layer can add or hide a problem.
        const auto problem = checkScene(damaged.data(), damaged.size(), summary);
        ASSERT_TRUE(problem.has_value()) << contentCase.what;
        EXPECT_EQ(problem->code, contentCase.code) << contentCase.what << ": " << problem->message;
    }
    SceneSummary summary;
    EXPECT_FALSE(checkScene(scene.data(), scene.size(), summary).has_value());

    std::string task = taskFile(2, {{640, 480}});
    TaskSummary taskSummary;
    EXPECT_FALSE(checkTask(task.data(), task.size(), taskSummary).has_value());
    // One byte short, the header is whole but the declared camera no longer fits, so the count is
    // blamed. With 10 bytes even the 12-byte header is incomplete, which is a different code.
    EXPECT_EQ(checkTask(task.data(), task.size() - 1, taskSummary)->code, "count");
    EXPECT_EQ(checkTask(task.data(), 10, taskSummary)->code, "cut-off");
    const std::string longer = task + "xyz";
    const auto trailing = checkTask(longer.data(), longer.size(), taskSummary);
    EXPECT_EQ(trailing->severity, CheckSeverity::Warning);
    // The warning points at the first surplus byte, 12 + 49 = 61, where the one camera ends.
    EXPECT_EQ(trailing->offset, task.size());
}

// A scene of about 2 MiB (deflating to about a third): large enough to be decoded whole and to be
// checked beside the walk.
std::string largeSceneFile() {
    vrk::FCRScene scene;
    scene.Header.Version = 6;
    scene.SceneRoot.Indices.resize(1, 1);
    vrk::FMesh mesh;
    std::mt19937 random(7);
    // Dropping 16 bits leaves 0 to 65535, so the results run from 0 to just under 1024 in steps of
    // 1/64. A float holds each of them exactly.
    const auto next = [&] { return static_cast<float>(random() >> 16) / 64.0f; };
    for (std::uint32_t v = 0; v < 40000; ++v) {
        mesh.Vectors1.emplace_back(next(), next(), next());
        mesh.Vectors2.emplace_back(0.0f, 0.0f, 1.0f);
        mesh.Vectors3.emplace_back(1.0f, 0.0f, 0.0f);
        mesh.Values1.push_back(v);
        mesh.Vectors2D.emplace_back(next(), next());
        mesh.Values2.push_back(v * 3);
    }
    // The scene has no materials, so 0 is used, as sceneFile does for such scenes.
    mesh.MaterialIndex = 0;
    scene.Meshes.push_back(std::move(mesh));
    std::ostringstream bytes;
    EXPECT_TRUE(vrk::FCRSceneSerializer(scene).serialize(bytes));
    return bytes.str();
}

// The problems in the order reported, by entry and code.
std::vector<std::string> problemList(const CheckReport& report) {
    // Keeps repeats and order, unlike codesFor, so two reports can be compared problem by problem.
    std::vector<std::string> list;
    for (const CheckProblem& problem : report.problems()) list.push_back(problem.entry + ": " + problem.code);
    return list;
}

TEST(PackageCheck, LargeScenesAreJudgedAsSmallOnes) {
    // A large deflated scene is decoded whole and checked beside the walk, a small one streamed and
    // checked at once: each damage must be reported alike, in the same place among the problems
    // (the stored entry after the scene has a flipped byte of its own).
    const std::string small = sceneFile(6, 11, {});
    const std::string large = largeSceneFile();
    // These two limits keep the scenes clearly apart in size. Three quarters is the length
    // brokenLarge is cut to, so even the broken one stays above 1 MiB.
    ASSERT_LT(small.size(), 64u * 1024);
    ASSERT_GT(large.size() * 3 / 4, 1u << 20);
    std::string brokenLarge = large;
    brokenLarge.resize(large.size() * 3 / 4);  // the library's reader cannot read it whole
    std::string brokenSmall = small;
    brokenSmall.resize(small.size() / 2);
    using Damage = std::function<void(std::string&, const Layout&)>;
    // The sum is formed in 64 bits and then cut to 32, so a negative `by` works as a subtraction.
    const auto changeLE32 = [](std::string& zip, std::size_t at, std::int64_t by) {
        setLE(zip, at, static_cast<std::uint32_t>(getLE32(zip, at) + by), 4);
    };
    // Entry 1 is the scene in each of these. The byte 0x07 has its three lowest bits set: the
    // first marks the last block, and the other two give the reserved block type 3, so decoding
    // fails at once.
    const std::vector<std::pair<std::string, Damage>> damages = {
        {"none", [](std::string&, const Layout&) {}},
        {"a first block of the reserved type",
         [](std::string& zip, const Layout& at) { zip[at.dataStarts[1]] = 0x07; }},
        {"the local header's size one short",
         [&](std::string& zip, const Layout& at) { changeLE32(zip, at.localHeaders[1] + 22, -1); }},
        {"both sizes one short",
         [&](std::string& zip, const Layout& at) {
             // The uncompressed size is at 22 in the local header and at 24 in the directory
             // record. Both change, so the headers agree with each other and only the decoded
             // length shows the error.
             changeLE32(zip, at.localHeaders[1] + 22, -1), changeLE32(zip, at.centralRecords[1] + 24, -1);
         }},
        {"both sizes one over",
         [&](std::string& zip, const Layout& at) {
             changeLE32(zip, at.localHeaders[1] + 22, 1), changeLE32(zip, at.centralRecords[1] + 24, 1);
         }},
        {"a CRC-32 that differs in both headers",
         [&](std::string& zip, const Layout& at) {
             // Both copies of the checksum move by the same 1, so comparing the headers finds
             // nothing and only the checksum of the decoded data does.
             changeLE32(zip, at.localHeaders[1] + 14, 1), changeLE32(zip, at.centralRecords[1] + 16, 1);
         }},
        {"a compressed size beyond the data in the local header",
         [&](std::string& zip, const Layout& at) { changeLE32(zip, at.localHeaders[1] + 18, 4); }},
        {"the package cut off inside the scene's data",
         [](std::string& zip, const Layout& at) { zip.resize(at.dataStarts[1] + 200); }},
    };
    CheckLimits smallBuffer;
    smallBuffer.bufferBytes = 0;  // the large scene's compressed bytes do not fit the read buffer
    for (const auto& damage : damages) {
        for (const bool broken : {false, true}) {
            // Index 0 takes the result with the small scene and index 1 the one with the large
            // scene.
            std::vector<std::string> lists[2];
            std::size_t scenes[2] = {};
            for (const int size : {0, 1}) {
                const std::string& scene =
                    size == 0 ? (broken ? brokenSmall : small) : (broken ? brokenLarge : large);
                Layout layout;
                std::string zip = zipOf({{"CRTask", taskFile(1, {{8, 6}})},
                                         {"scene.vrk", scene, true},
                                         {"after.png", randomBytes(900, 3)}},
                                        Sizes::InHeaders, &layout);
                // This flip has to come before the damage: the last damage cuts the package off
                // inside the scene, after which the offset would lie beyond the end.
                zip[layout.dataStarts[2] + 10] ^= 1;
                damage.second(zip, layout);
                const Checked checked = check(zip, smallBuffer);
                lists[size] = problemList(checked.report);
                scenes[size] = checked.report.scenes.size();
            }
            // The two lists are compared with each other and not with fixed codes, so this test
            // states only that the size of a scene makes no difference.
            EXPECT_EQ(lists[0], lists[1]) << damage.first << (broken ? ", a broken scene" : "");
            EXPECT_EQ(scenes[0], scenes[1]) << damage.first << (broken ? ", a broken scene" : "");
        }
    }
}

TEST(PackageCheck, NameProblemsKeepTheirPlaceAmongTheOthers) {
    // Names are looked up beside the walk, thousands at a time: their problems must still come in
    // the order of the entries, among the data's problems, before and after a large scene checked
    // beside the walk (and alike with a small one checked at once).
    std::string brokenLarge = largeSceneFile();
    brokenLarge.resize(brokenLarge.size() * 3 / 4);
    std::string brokenSmall = sceneFile(6, 11, {});
    brokenSmall.resize(brokenSmall.size() / 2);
    std::vector<std::string> lists[2];
    for (const int size : {0, 1}) {
        std::vector<Entry> entries = {{"CRTask", taskFile(1, {{8, 6}})}};
        // Entry i is named "e/i" and has no data, so by default no entry has a problem. The
        // changes below plant each one at a known index.
        for (int i = 1; i < 10000; ++i) entries.push_back({"e/" + std::to_string(i), ""});
        entries[10].name = "../up";
        // The entries "d0", "d1" and "d2" have data of their own because a checksum error needs a
        // byte to flip.
        entries[11] = {"d0", "some bytes"};
        // Repeats the name of entry 3 from nearly 5000 entries earlier, so the lookup has to
        // remember names over that distance.
        entries[5000].name = "e/3";
        entries[5001] = {"d1", "some bytes"};
        entries[5002] = {"scene.vrk", size == 0 ? brokenSmall : brokenLarge, true};
        entries[5003].name = "e/4";
        entries[5004].name = "/abs";
        entries[5005] = {"d2", "some bytes"};
        entries[9999].name = "e/5";
        Layout layout;
        std::string zip = zipOf(entries, Sizes::InHeaders, &layout);
        // Changes the second data byte of each of the three entries; their sizes stay right, so
        // the checksum is all that can fail.
        for (const std::size_t damaged : {11, 5001, 5005}) zip[layout.dataStarts[damaged] + 1] ^= 1;
        const Checked checked = check(zip);
        lists[size] = problemList(checked.report);
    }
    EXPECT_EQ(lists[0], lists[1]);
    std::vector<std::string> names = lists[1];
    // The scene's own problems are taken out so that the rest can be compared with a fixed list;
    // their place is checked separately at the end.
    names.erase(
        std::remove_if(names.begin(), names.end(),
                       [](const std::string& problem) { return problem.rfind("scene.vrk: ", 0) == 0; }),
        names.end());
    // In the order of the entry indices: 10, 11, 5000, 5001, 5003, 5004, 5005, 9999. The scene at
    // 5002 falls between "d1" and the second "e/4".
    const std::vector<std::string> expected = {"../up: name", "d0: crc",        "e/3: duplicate",
                                               "d1: crc",     "e/4: duplicate", "/abs: name",
                                               "d2: crc",     "e/5: duplicate"};
    EXPECT_EQ(names, expected);
    // The scene's problems come between the entries before and after it.
    const auto scene = std::find_if(lists[1].begin(), lists[1].end(), [](const std::string& problem) {
        return problem.rfind("scene.vrk: ", 0) == 0;
    });
    ASSERT_NE(scene, lists[1].end());
    // Four problems come before the scene's first: "../up", "d0", the repeated "e/3" and "d1".
    EXPECT_EQ(scene - lists[1].begin(), 4);
}

TEST(PackageCheck, ADirectoryOutOfOrderIsJudgedAsOneInOrder) {
    // Records in the order of their entries are read again as the walk comes to them; others are
    // held, sorted: the same damage must be reported alike either way.
    const std::vector<std::pair<std::string, std::function<void(std::string&, const Layout&)>>> damages = {
        {"none", [](std::string&, const Layout&) {}},
        {"a flipped byte in stored data",
         [](std::string& zip, const Layout& at) { zip[at.dataStarts[2] + 9] ^= 1; }},
        {"another name in a local header",
         [](std::string& zip, const Layout& at) { zip[at.localHeaders[3] + 30] ^= 0x20; }},
        {"a record pointing at no entry",
         [](std::string& zip, const Layout& at) {
             // One byte past the true start there is no local header signature, so the record
             // leads to no entry and entry 2 is left without a record.
             setLE(zip, at.centralRecords[2] + 42, getLE32(zip, at.centralRecords[2] + 42) + 1, 4);
         }},
    };
    for (const auto& damage : damages) {
        // Sets rather than lists, because the order of the problems may change with the order of
        // the directory; only which ones are found must agree.
        std::set<std::string> found[2];
        for (const bool reversed : {false, true}) {
            Layout layout;
            std::string zip = zipOf(goodEntries(), Sizes::InHeaders, &layout);
            // The damage goes in before the records are reversed, since the layout describes the
            // directory in its first order.
            damage.second(zip, layout);
            if (reversed) {
                std::string records;
                // The test looks at `i` before lowering it, so the loop takes index 0 as its last
                // and never goes below it, which an unsigned index could not show.
                for (std::size_t i = layout.centralRecords.size(); i-- > 0;) {
                    // A record ends where the next one starts. The last ends at the end record,
                    // which follows the directory directly in this zip form.
                    const std::size_t end =
                        i + 1 < layout.centralRecords.size() ? layout.centralRecords[i + 1] : layout.end;
                    records += zip.substr(layout.centralRecords[i], end - layout.centralRecords[i]);
                }
                // The reversed records have the same total length, so the directory's offset and
                // size in the end record remain right.
                zip.replace(layout.directory, records.size(), records);
            }
            const Checked checked = check(zip);
            for (const std::string& problem : problemList(checked.report)) found[reversed].insert(problem);
        }
        EXPECT_EQ(found[0], found[1]) << damage.first;
        // Without this, two empty sets would count as agreement even if a damage had gone
        // unnoticed both ways.
        EXPECT_EQ(found[0].empty(), damage.first == "none") << damage.first;
    }
}

TEST(PackageCheck, MemoryStaysWithinTheHoldLimit) {
    // A scene entry larger than the limit is checksummed but not held (a warning); a deflated entry
    // whose local header claims an enormous size does not make the check reserve it.
    CheckLimits limits;
    limits.holdLimit = 1024;
    // The 4096 added zeros alone put the scene above the limit of 1024, whatever size the
    // generator gives.
    const std::string scene = sceneFile(6, 11) + std::string(4096, '\0');
    const Checked checked =
        check(zipOf({{"CRTask", taskFile(1, {{1, 1}})}, {"big.vrk", scene, true}}), limits);
    EXPECT_EQ(codesFor(checked.report, "big.vrk"), std::set<std::string>{"too-large"});
    EXPECT_FALSE(checked.report.hasErrors()) << describe(checked.report);
}

TEST(PackageCheck, RemembersEntriesWithinItsBudget) {
    // Past the budget the data of every entry is still checked; names and directory records are not.
    CheckLimits limits;
    // Too little for what 21 entries need remembered, so the budget runs out partway through the
    // package.
    limits.trackingBytes = 1000;
    std::vector<Entry> entries{{"CRTask", taskFile(1, {{1, 1}})}};
    for (int i = 0; i < 20; ++i) entries.push_back({"same", "data"});
    Layout layout;
    std::string zip = zipOf(entries, Sizes::InHeaders, &layout);
    // Entry 15 comes late in the package, and its checksum error has to be found although the
    // budget is spent by the end.
    zip[layout.dataStarts[15]] ^= 1;
    const Checked checked = check(zip, limits);
    // Counting entries takes no part of the budget, so all 21 are counted.
    EXPECT_EQ(checked.report.entryCount, 21u);
    const std::set<std::string> codes = codesFor(checked.report, "same");
    // The duplicate shows that the first names were still remembered, and the checksum error that
    // data is checked throughout.
    EXPECT_EQ(codes, (std::set<std::string>{"duplicate", "too-many-entries", "crc"}))
        << describe(checked.report);
}

// A stream over bytes in memory that counts what it hands out.
class CountingBuffer : public std::stringbuf {
  public:
    // The base class copies the bytes, so the buffer does not depend on the caller's string
    // afterwards.
    explicit CountingBuffer(const std::string& bytes) : std::stringbuf(bytes, std::ios::in) {}
    std::uint64_t delivered = 0;

  protected:
    // Reads of whole blocks from an istream come through here. Characters taken one at a time from
    // the buffer are not counted, so the total covers block reads only.
    std::streamsize xsgetn(char* into, std::streamsize count) override {
        const std::streamsize got = std::stringbuf::xsgetn(into, count);
        delivered += static_cast<std::uint64_t>(got);
        return got;
    }
};

TEST(PackageCheck, LongStoredEntriesReadElsewhereAreJudgedAlike) {
    // A long stored entry is checksummed by several threads reading the package at any offset, and
    // passed over in the stream; every damage must be reported as when it is read in order, also
    // when those reads fail or come up short (the entry is then read in order after all).
    const std::size_t longSize = (std::size_t(40) << 20) + 123;  // blocks of 4 MiB and a part
    std::vector<Entry> entries = goodEntries();
    // Placed at index 2, before the texture, which moves to 3. The damages below therefore mean
    // the long entry when they use index 2.
    entries.insert(entries.begin() + 2, {"textures/long.bin", randomBytes(longSize, 7), false});
    using Damage = std::function<void(std::string&, const Layout&)>;
    // The places are spread over the blocks: 21 MiB lies in the sixth, the last byte in the
    // 123-byte rest, and the cut at 30 MiB falls inside the eighth.
    const std::vector<std::pair<std::string, Damage>> damages = {
        {"none", [](std::string&, const Layout&) {}},
        {"a flipped byte inside", [](std::string& zip, const Layout& at) { zip[at.dataStarts[2] + (21 << 20) + 5] ^= 1; }},
        {"a flipped last byte", [&](std::string& zip, const Layout& at) { zip[at.dataStarts[2] + longSize - 1] ^= 4; }},
        {"a package cut inside it", [](std::string& zip, const Layout& at) { zip.resize(at.dataStarts[2] + (30 << 20)); }},
        {"a longer size in both headers",
         [](std::string& zip, const Layout& at) {
             // Raises the compressed size by 40 in both headers and leaves the uncompressed size
             // alone, so the headers agree with each other but claim 40 bytes that follow the
             // data.
             setLE(zip, at.localHeaders[2] + 18, getLE32(zip, at.localHeaders[2] + 18) + 40, 4);
             setLE(zip, at.centralRecords[2] + 20, getLE32(zip, at.centralRecords[2] + 20) + 40, 4);
         }},
    };
    for (const auto& damage : damages) {
        Layout layout;
        std::string zip = zipOf(entries, Sizes::InHeaders, &layout);
        damage.second(zip, layout);
        // Returns the number of bytes copied, fewer near the end and 0 from the end on. It refers
        // to `zip` of this round, so it must not be used after the round ends.
        const auto fromMemory = [&zip](std::uint64_t offset, unsigned char* into, std::size_t count) {
            // Has to come before the subtraction below, which would wrap round for an offset
            // beyond the end.
            if (offset >= zip.size()) return std::int64_t(0);
            const std::size_t got = std::min<std::size_t>(count, zip.size() - offset);
            std::memcpy(into, zip.data() + offset, got);
            return static_cast<std::int64_t>(got);
        };
        // Reads that start before this offset work as usual, so the failing and short readers go
        // wrong only after part of the entry has been read.
        const std::uint64_t middle = layout.dataStarts[2] + longSize / 2;
        const std::vector<std::pair<std::string, vrk::PackageReadAt>> readers = {
            {"in order", vrk::PackageReadAt()},
            {"elsewhere", fromMemory},
            {"failing", [&](std::uint64_t offset, unsigned char* into, std::size_t count) {
                 // A negative count reports a failed read, as opposed to 0 for the end of the
                 // package.
                 return offset >= middle ? std::int64_t(-1) : fromMemory(offset, into, count);
             }},
            {"short", [&](std::uint64_t offset, unsigned char* into, std::size_t count) {
                 // Gives one byte less than asked for, but still serves a request for a single
                 // byte, so a caller that asks again for the rest moves forward.
                 return fromMemory(offset, into, offset >= middle && count > 1 ? count - 1 : count);
             }},
        };
        std::string expected;
        for (const auto& reader : readers) {
            // A new buffer for each reader starts both the stream position and the count of
            // delivered bytes at zero.
            CountingBuffer buffer(zip);
            std::istream input(&buffer);
            CheckLimits limits;
            limits.checksumThreads = 3;
            CheckReport report;
            EXPECT_TRUE(checkPackage(input, report, limits, nullptr, reader.second));
            const std::string found = describe(report);
            // The run without a read function comes first and sets the text; the other three have
            // to reproduce it word for word.
            if (expected.empty()) expected = found;
            EXPECT_EQ(found, expected) << damage.first << ", read " << reader.first;
            EXPECT_EQ(report.hasErrors(), damage.first != "none") << damage.first << ": " << found;
            // Read elsewhere, the long entry's bytes do not come through the stream.
            if (reader.first == "elsewhere" && damage.first == "none")
                EXPECT_LT(buffer.delivered, zip.size() / 2);
        }
    }
}

TEST(PackageCheck, CommandExitCodesOutputAndStandardInput) {
    const std::string good = zipOf(goodEntries());
    std::istringstream input(good);
    std::ostringstream out, err;
    EXPECT_EQ(run({"check", "-"}, input, out, err), kExitSuccess) << out.str() << err.str();
    EXPECT_NE(out.str().find("standard input: 5 entries"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("CRTask: task version 2, 2 cameras: 1920x1080, 1280x720"), std::string::npos);

    std::string damaged = good;
    Layout layout;
    // The package is built a second time only to get its layout. The offsets fit `good` because
    // goodEntries gives the same bytes at each call.
    zipOf(goodEntries(), Sizes::InHeaders, &layout);
    damaged[layout.dataStarts[2] + 10] ^= 1;
    std::istringstream damagedInput(damaged);
    std::ostringstream json, jsonErr;
    EXPECT_EQ(run({"check", "--json", "-"}, damagedInput, json, jsonErr), kExitDamagedFile);
    Poco::JSON::Object::Ptr document =
        Poco::JSON::Parser().parse(json.str()).extract<Poco::JSON::Object::Ptr>();
    EXPECT_FALSE(document->getValue<bool>("ok"));
    Poco::JSON::Array::Ptr problems = document->getArray("problems");
    ASSERT_EQ(problems->size(), 1u) << json.str();
    Poco::JSON::Object::Ptr problem = problems->getObject(0);
    EXPECT_EQ(problem->getValue<std::string>("severity"), "error");
    EXPECT_EQ(problem->getValue<std::string>("code"), "crc");
    EXPECT_EQ(problem->getValue<std::string>("entry"), "textures/wood.png");
    // The problem is placed at the entry's local header, not at the flipped byte: a checksum shows
    // that the data is wrong but not where.
    EXPECT_EQ(problem->getValue<std::uint64_t>("offset"), layout.localHeaders[2]);
    // The damage to the texture does not keep the scene from being read and summed up.
    EXPECT_EQ(document->getArray("scenes")->size(), 1u);

    std::istringstream none;
    std::ostringstream ignored, usageErr, missingErr;
    EXPECT_EQ(run({"check"}, none, ignored, usageErr), kExitUsageError);
    // A file that cannot be opened has its own exit code, apart from that of a package that was
    // read and found damaged.
    EXPECT_EQ(run({"check", "/nonexistent/package.zip"}, none, ignored, missingErr), kExitFileError);
    EXPECT_NE(missingErr.str().find("cannot open /nonexistent/package.zip"), std::string::npos);
    // A folder opens on some systems but cannot be read; either way it is a file error.
    std::ostringstream folderErr;
    EXPECT_EQ(run({"check", ::testing::TempDir()}, none, ignored, folderErr), kExitFileError);
    EXPECT_NE(folderErr.str().find(::testing::TempDir()), std::string::npos) << folderErr.str();
    std::istringstream notZip("just some text, no archive at all");
    std::ostringstream notZipOut;
    // Text that is no archive can be read without trouble, so it counts as a damaged file and not
    // as a file error.
    EXPECT_EQ(run({"check", "-"}, notZip, notZipOut, ignored), kExitDamagedFile);
    EXPECT_NE(notZipOut.str().find("not a zip archive"), std::string::npos) << notZipOut.str();
}

}  // namespace
}  // namespace vrktool

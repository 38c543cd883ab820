#include "package/TaskPackageReader.h"

#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <Poco/Zip/Compress.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace vantorel {
namespace {

using Resolutions = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

void putUint32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// A task file: magic, version, camera count, then each camera (three vectors, value, flag from
// version 2 on, resolution).
std::string taskFile(std::uint32_t version, const Resolutions& cameras, const char* magic = "zcrt") {
    std::string bytes(magic, 4);
    putUint32(bytes, version);
    putUint32(bytes, static_cast<std::uint32_t>(cameras.size()));
    for (const auto& camera : cameras) {
        bytes += std::string(40, '\0');
        if (version >= 2) {
            bytes += '\1';
        }
        putUint32(bytes, camera.first);
        putUint32(bytes, camera.second);
    }
    return bytes;
}

// The packages "as common tools write them" are made by Info-ZIP's zip command through a POSIX
// shell, which Windows has neither of.
#if defined(_WIN32)
constexpr bool haveZipCommand = false;
#else
constexpr bool haveZipCommand = true;
#endif
// The cameras' JSON text, with their version put in `version`; "" and `version` untouched for a
// failure, which must say why.
std::string jsonOf(const Result<TaskCameras>& cameras, int& version) {
    if (!cameras.succeeded()) {
        EXPECT_EQ(cameras.status().kind, Status::FileUnreadable);
        EXPECT_FALSE(cameras.status().message.empty());
        return "";
    }
    version = cameras->version;
    return cameras->json;
}

const char* const noZipCommand = "needs the zip command and a POSIX shell, which Windows has not";

class TaskPackageReaderTest : public ::testing::Test {
  protected:
    TaskPackageReaderTest() : folder(Poco::TemporaryFile::tempName()) {
        Poco::File(folder).createDirectories();
    }
    ~TaskPackageReaderTest() override { Poco::File(folder).remove(true); }

    std::string pathOf(const std::string& name) const { return Poco::Path(folder, name).toString(); }

    void writeFile(const std::string& name, const std::string& bytes) const {
        Poco::File(Poco::Path(pathOf(name)).parent()).createDirectories();
        std::ofstream(pathOf(name), std::ios::binary) << bytes;
    }

    std::string readFile(const std::string& name) const {
        std::ifstream in(pathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs the zip command in the test folder; the package is always "package.zip".
    void zipWith(const std::string& command) const {
        const std::string line = "cd '" + folder + "' && ( " + command + " )";
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    }

    void removePackage() const {
        Poco::File package(pathOf("package.zip"));
        if (package.exists()) {
            package.remove();
        }
    }

    std::string camerasOfPackage(int& version) const {
        return jsonOf(readCameras(pathOf("package.zip")), version);
    }

    std::string folder;
};

const char* const twoCameras =
    R"([{"resolution_x":1920,"resolution_y":1080},{"resolution_x":1280,"resolution_y":720}])";

TEST_F(TaskPackageReaderTest, ReadsTheTaskEntryOfZipsAsCommonToolsWriteThem) {
    if (!haveZipCommand) GTEST_SKIP() << noZipCommand;
    writeFile("CRTask", taskFile(2, {{1920, 1080}, {1280, 720}}));
    writeFile("scene/data.bin", std::string(20000, 'a') + "scene");
    const char* commands[] = {
        "zip -q package.zip scene/data.bin CRTask",               // deflated, sizes in the local header
        "zip -q -0 package.zip scene/data.bin CRTask",            // stored
        "zip -q - scene/data.bin CRTask | cat > package.zip",     // written to a pipe: sizes after the data
        "zip -q -0 - scene/data.bin CRTask | cat > package.zip",  // stored, sizes after the data
        "zip -q -fz package.zip scene/data.bin CRTask",           // zip64 records
    };
    for (const char* command : commands) {
        removePackage();
        zipWith(command);
        const std::string before = readFile("package.zip");
        int version = 0;
        EXPECT_EQ(camerasOfPackage(version), twoCameras) << command;
        EXPECT_EQ(version, 2) << command;
        EXPECT_EQ(readFile("package.zip"), before) << "the package is only read";
    }
}

TEST_F(TaskPackageReaderTest, ReadsAPackageWrittenByThePocoCompressor) {
    for (bool deflate : {false, true}) {
        const std::string task = taskFile(1, {{800, 600}});
        std::ofstream out(pathOf("package.zip"), std::ios::binary);
        Poco::Zip::Compress compress(out, true);
        std::istringstream other("other entry");
        compress.addFile(other, Poco::DateTime(), "readme.txt");
        std::istringstream taskStream(task);
        compress.addFile(taskStream, Poco::DateTime(), "CRTask",
                         deflate ? Poco::Zip::ZipCommon::CM_DEFLATE : Poco::Zip::ZipCommon::CM_STORE);
        compress.close();
        out.close();
        int version = 0;
        EXPECT_EQ(camerasOfPackage(version), R"([{"resolution_x":800,"resolution_y":600}])");
        EXPECT_EQ(version, 1);
    }
}

// A package in a folder whose name no single-byte code page holds (on Windows the path is UTF-8 and
// must be opened by its UTF-16 form).
TEST_F(TaskPackageReaderTest, ReadsAPackageWhosePathIsOutsideTheLocalCodePage) {
    const std::string named = pathOf("\xE9\xA1\xB9\xE7\x9B\xAE \xCE\xB1\xCE\xB2");
    Poco::File(named).createDirectories();
    const std::string path = Poco::Path(Poco::Path::forDirectory(named), "package.zip").toString();
    {
        Poco::FileOutputStream out(path);
        Poco::Zip::Compress compress(out, true);
        std::istringstream task(taskFile(2, {{1920, 1080}, {1280, 720}}));
        compress.addFile(task, Poco::DateTime(), "CRTask");
        compress.close();
    }
    int version = 0;
    EXPECT_EQ(jsonOf(readCameras(path), version), twoCameras);
    EXPECT_EQ(version, 2);
}

TEST_F(TaskPackageReaderTest, OnlyTheExactRootNameIsTheTaskEntry) {
    if (!haveZipCommand) GTEST_SKIP() << noZipCommand;
    writeFile("crtask", taskFile(2, {{1, 1}}));
    writeFile("dir/CRTask", taskFile(2, {{1, 1}}));
    zipWith("zip -q package.zip crtask dir/CRTask");
    int version = 7;
    EXPECT_EQ(camerasOfPackage(version), "");
    EXPECT_EQ(version, 7);
}

TEST_F(TaskPackageReaderTest, RejectedPackagesGiveNoCameras) {
    if (!haveZipCommand) GTEST_SKIP() << noZipCommand;
    writeFile("CRTask", taskFile(2, {{1920, 1080}}));
    zipWith("zip -q -0 package.zip CRTask");
    const std::string good = readFile("package.zip");
    // Flip a bit of the stored entry's last byte (its resolution): the data no longer fits its CRC.
    // The data starts after the 30-byte local header, the name and the extra field.
    const auto lengthAt = [&good](std::size_t offset) {
        return static_cast<unsigned char>(good[offset]) | static_cast<unsigned char>(good[offset + 1]) << 8;
    };
    std::string badCrc = good;
    badCrc[30 + lengthAt(26) + lengthAt(28) + taskFile(2, {{1920, 1080}}).size() - 1] ^= 0x01;
    // The central directory records an uncompressed size larger than the data.
    std::string wrongSize = good;
    wrongSize[good.find("PK\x01\x02") + 24] += 5;
    const std::pair<std::string, std::string> damaged[] = {
        {"not a zip", "this is no zip file at all"},
        {"empty file", ""},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"data that fails its checksum", badCrc},
        {"recorded size disagrees with the data", wrongSize},
    };
    for (const auto& item : damaged) {
        writeFile("package.zip", item.second);
        int version = 9;
        EXPECT_EQ(camerasOfPackage(version), "") << item.first;
        EXPECT_EQ(version, 9) << item.first;
    }
    int version = 9;
    EXPECT_EQ(jsonOf(readCameras(pathOf("missing.zip")), version), "");
    EXPECT_EQ(version, 9);
}

TEST(BuildCamerasJsonTest, TurnsTheTaskIntoCompactJson) {
    const struct {
        std::string task;
        const char* json;
        int version;
    } cases[] = {
        {taskFile(2, {{1920, 1080}, {1280, 720}}), twoCameras, 2},
        {taskFile(1, {{800, 600}}), R"([{"resolution_x":800,"resolution_y":600}])", 1},
        {taskFile(3, {}), "[]", 3},
        {taskFile(2, {{4294967295u, 1}}), R"([{"resolution_x":4294967295,"resolution_y":1}])", 2},
    };
    for (const auto& c : cases) {
        std::istringstream stream(c.task);
        int version = 0;
        EXPECT_EQ(jsonOf(buildCamerasJson(stream), version), c.json);
        EXPECT_EQ(version, c.version);
    }
}

TEST(BuildCamerasJsonTest, ASceneFileIsNoTask) {
    std::istringstream stream(taskFile(2, {{1, 1}}, "zcrm"));
    int version = 5;
    EXPECT_EQ(jsonOf(buildCamerasJson(stream), version), "");
    EXPECT_EQ(version, 5);
}

TEST(BuildCamerasJsonTest, ATaskThatCannotBeReadToItsEndGivesNoCameras) {
    const std::string task = taskFile(2, {{1920, 1080}, {1280, 720}});
    std::string hugeCount = task;
    hugeCount.replace(8, 4, "\xFF\xFF\xFF\x7F");  // far more cameras than the data holds
    std::string oneTooMany = task;
    oneTooMany[8] = 3;  // the real cameras, then one the file does not hold
    for (const std::string& damaged :
         {task.substr(0, task.size() - 10), task.substr(0, 13), hugeCount, oneTooMany}) {
        std::istringstream stream(damaged);
        int version = 7;
        EXPECT_EQ(jsonOf(buildCamerasJson(stream), version), "") << damaged.size();
        EXPECT_EQ(version, 7);
    }
}

TEST_F(TaskPackageReaderTest, AnOversizedTaskEntryIsNeverInflated) {
    if (!haveZipCommand) GTEST_SKIP() << noZipCommand;
    // A deflated entry of 64 MiB of zeros is a few kilobytes in the package.
    writeFile("CRTask", taskFile(1, {{800, 600}}) + std::string(64u << 20, '\0'));
    zipWith("zip -q package.zip CRTask");
    int version = 9;
    EXPECT_EQ(camerasOfPackage(version), "");
    EXPECT_EQ(version, 9);
}

}  // namespace
}  // namespace vantorel

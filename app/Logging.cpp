#include "app/Logging.h"

#include "app/LogChannels.h"
#include "app/WorkingFolder.h"
#include "platform/Process.h"
#include "platform/SharedMemoryCounter.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/DateTime.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>
#include <Poco/FormattingChannel.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>
#include <Poco/PatternFormatter.h>
#include <Poco/SimpleFileChannel.h>
#include <Poco/SplitterChannel.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

namespace vantorel {

namespace {

const char* const runCounterName = "__UNIQUE_LOG_ID__";
const std::size_t keptLogFiles = 100;

std::string logFileName(const std::string& name, const Poco::LocalDateTime& startTime,
                        std::uint64_t runNumber) {
    return name + "_" + Poco::DateTimeFormatter::format(startTime, "%Y_%m_%d_%H_%M_%S") + "_" +
           std::to_string(runNumber) + ".log";
}

Poco::AutoPtr<Poco::Channel> formatted(const Poco::AutoPtr<Poco::Channel>& channel,
                                       const Poco::AutoPtr<Poco::Formatter>& formatter) {
    return new Poco::FormattingChannel(formatter, channel);
}

// Every run writes a file of its own: the file is created anew, and a name that is taken (a run
// counter that started again, as one kept only while some process holds it does) takes the next
// run number.
Poco::Path createLogFile(const Poco::Path& logFolder, const std::string& name,
                         const Poco::LocalDateTime& startTime) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const Poco::Path logFile(logFolder, logFileName(name, startTime, nextUniqueLogId()));
        if (Poco::File(logFile).createFile()) return logFile;
    }
    throw Poco::FileExistsException("no free log file name in " + logFolder.toString());
}

// Keeps the newest `kept` log files of the run name (this run's among them) and removes the older
// ones, so that logs do not pile up run after run. Only regular files named like the run's logs are
// touched; one that cannot be removed stays.
void removeOldLogs(const Poco::Path& logFolder, const std::string& name, std::size_t kept) {
    struct LogFile {
        Poco::Timestamp modified;
        std::string path;
    };
    std::vector<LogFile> logs;
    try {
        for (Poco::DirectoryIterator entry(logFolder), end; entry != end; ++entry) {
            const std::string& fileName = entry.name();
            if (fileName.size() <= name.size() + 5 || fileName.compare(0, name.size() + 1, name + "_") != 0 ||
                fileName.compare(fileName.size() - 4, 4, ".log") != 0)
                continue;
            if (entry->isLink() || !entry->isFile()) continue;
            logs.push_back({entry->getLastModified(), entry->path()});
        }
    } catch (const Poco::Exception&) {
        return;
    }
    if (logs.size() <= kept) return;
    std::sort(logs.begin(), logs.end(), [](const LogFile& first, const LogFile& second) {
        return first.modified != second.modified ? first.modified > second.modified
                                                 : first.path > second.path;
    });
    for (std::size_t index = kept; index < logs.size(); ++index) {
        try {
            Poco::File(logs[index].path).remove();
        } catch (const Poco::Exception&) {
            // Left for a later run.
        }
    }
}

}  // namespace

std::uint64_t nextUniqueLogId() {
    static std::once_flag opened;
    static std::unique_ptr<platform::SharedMemoryCounter> counter;
    std::call_once(opened, [] {
        Result<std::unique_ptr<platform::SharedMemoryCounter>> opened =
            platform::SharedMemoryCounter::open(runCounterName);
        if (opened.succeeded()) counter = std::move(*opened);
    });
    if (!counter) return platform::processId();
    return counter->fetchAndIncrement();
}

Status initLogging(const std::string& folder, const std::string& name, std::shared_ptr<ConsoleOutput> console) {
    Poco::AutoPtr<Poco::PatternFormatter> formatter(new Poco::PatternFormatter);
    formatter->setProperty("pattern", "[%Y/%b/%d|%H:%M:%S] [%s] %t");
    formatter->setProperty("times", "local");

    Poco::LocalDateTime startTime;
    Poco::Path logFolder(Poco::Path::forDirectory(folder));
    logFolder.pushDirectory("log");
    // Another user who may write into the folder could swap the log for a link to this user's files.
    if (const Status made = makePrivateFolder(logFolder.toString()); !made.succeeded()) return made;
    Poco::AutoPtr<Poco::SimpleFileChannel> file;
    try {
        const Poco::Path logFile = createLogFile(logFolder, name, startTime);
        removeOldLogs(logFolder, name, keptLogFiles);
        file = new Poco::SimpleFileChannel(logFile.toString());
        file->setProperty("flush", "true");
        // Opened now, so a log file that can't be made ends the start-up instead of the first log line.
        file->open();
    } catch (const Poco::Exception& error) {
        return Status::failure(Status::SystemFailed, error.displayText());
    }

    Poco::AutoPtr<ConsoleLogChannel> consoleChannel(new ConsoleLogChannel(console));
    Poco::AutoPtr<Poco::Channel> safeFile(new FailSafeChannel(file, console));
    Poco::AutoPtr<Poco::SplitterChannel> splitter(new Poco::SplitterChannel);
    splitter->addChannel(formatted(consoleChannel, formatter));
    splitter->addChannel(formatted(safeFile, formatter));
    // "" names the root and every logger below it, so loggers obtained earlier write there too.
    // setChannel("") reaches only loggers that exist already, so make sure the root is one of them.
    Poco::Logger::root();
    Poco::Logger::setChannel("", Poco::AutoPtr<Poco::Channel>(new EscapingChannel(splitter)));
    return Status::success();
}

}  // namespace vantorel

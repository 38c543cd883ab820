#include "app/LogChannels.h"

#include "app/PendingConsoleLine.h"
#include "client/ServiceText.h"

#include <Poco/Exception.h>
#include <Poco/Message.h>

namespace vantorel {

void ConsoleLogChannel::log(const Poco::Message& message) {
    std::lock_guard<std::recursive_mutex> lock(consoleMutex());
    endPendingConsoleLine();
    out << message.getText() << std::endl;
}

void FailSafeChannel::log(const Poco::Message& message) {
    try {
        inner->log(message);
    } catch (const std::exception& error) {
        if (failed.exchange(true)) return;
        const Poco::Exception* pocoError = dynamic_cast<const Poco::Exception*>(&error);
        std::lock_guard<std::recursive_mutex> lock(consoleMutex());
        endPendingConsoleLine();
        console << "can't write the log file: " << (pocoError ? pocoError->displayText() : error.what())
                << "; the run goes on" << std::endl;
    }
}

void EscapingChannel::log(const Poco::Message& message) {
    if (!holdsControlCharacter(message.getText())) return inner->log(message);
    Poco::Message escaped(message);
    escaped.setText(escapedControlCharacters(message.getText()));
    inner->log(escaped);
}

void FailSafeChannel::close() {
    try {
        inner->close();
    } catch (const std::exception&) {
        // Closing a file that can't be written can't help either.
    }
}

}  // namespace vantorel

/*
 * Passes log lines on to the console and to wrapped channels, escaping control characters and
 * containing write failures on the way.
 */
#include "app/LogChannels.h"

#include "client/ServiceText.h"

#include <Poco/Exception.h>
#include <Poco/Message.h>

namespace vantorel {

void ConsoleLogChannel::log(const Poco::Message& message) { console->writeLine(message.getText()); }

void FailSafeChannel::log(const Poco::Message& message) {
    try {
        inner->log(message);
    } catch (const std::exception& error) {
        // exchange sets and tests the flag in one step, so of several threads failing together
        // only one reports.
        if (failed.exchange(true)) return;
        // For Poco exceptions what() gives just the kind of error; displayText adds the details.
        const Poco::Exception* pocoError = dynamic_cast<const Poco::Exception*>(&error);
        console->writeLine("can't write the log file: " +
                           (pocoError ? pocoError->displayText() : std::string(error.what())) +
                           "; the run goes on");
    }
}

void EscapingChannel::log(const Poco::Message& message) {
    if (!holdsControlCharacter(message.getText())) return inner->log(message);
    // The message is const, so a copy takes the new text and keeps the source, priority and time.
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

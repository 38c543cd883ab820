/*
 * Both functions walk the same folder list in the same order, so a not-found message names the
 * places that were searched.
 */
#include "app/SettingsFiles.h"

#include "platform/SettingsFolders.h"

#include <Poco/Exception.h>
#include <Poco/File.h>

namespace vantorel {

std::optional<std::string> findSettingsFile(const std::string& name) {
    for (const std::string& folder : platform::settingsFolders()) {
        // Joined without a separator, so the folder has to end with one.
        const std::string path = folder + name;
        try {
            // Folder order decides: a file in an earlier folder hides its namesakes in later ones.
            if (Poco::File(path).exists()) return path;
        } catch (const Poco::Exception&) {
            // A place that can't be looked into holds nothing for us.
        }
    }
    return std::nullopt;
}

std::string settingsFilePlaces(const std::string& name) {
    std::string places;
    for (const std::string& folder : platform::settingsFolders())
        places += (places.empty() ? "" : ", ") + folder + name;
    return places;
}

}  // namespace vantorel

/*
 * Reads INI values through the system service and turns a SETTINGS key into an integer with a
 * lower bound, falling back after one debug line.
 */
#include "store/SettingsAccessor.h"

#include "runtime/DecimalText.h"
#include "runtime/Logger.h"
#include "store/ServiceManager.h"

SettingsAccessor::SettingsAccessor()
    : systemService_(&Qmsy::Service::ServiceManager::getInstance().getSystemService()) {}

std::string SettingsAccessor::get(const std::string& section, const std::string& key) const {
    return systemService_->getIniValue(section, key);
}

int32_t SettingsAccessor::getInt(const std::string& key, int32_t fallback, int32_t lowest) const {
    const std::string value = get(Qmsy::SECTION_SETTINGS, key);
    int32_t number = 0;
    std::string failure;
    if (Qmsy::readSignedDigits(value, number, failure)) {
        if (number >= lowest) {
            return number;
        }
        // A valid number under the bound still fails. For example, "-1" with lowest 1 logs "below
        // 1" and returns fallback.
        failure = "below " + std::to_string(lowest);
    }
    Qmsy::Logger::debug("bad param(KEY_" + key + "): " + Qmsy::Logger::shorten(value) + " " +
                        failure);
    return fallback;
}

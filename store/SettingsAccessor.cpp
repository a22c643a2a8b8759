#include "store/SettingsAccessor.h"

#include "store/ServiceManager.h"

SettingsAccessor::SettingsAccessor()
    : systemService_(&Qmsy::Service::ServiceManager::getInstance().getSystemService()) {}

std::string SettingsAccessor::get(const std::string& section, const std::string& key) const {
    return systemService_->getIniValue(section, key);
}

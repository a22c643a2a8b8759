#include "ical/CICalendarComponentDB.h"

#include "ical/CICalendarComponent.h"

namespace iCal {

CICalendarComponentDB::CICalendarComponentDB() = default;

CICalendarComponentDB::~CICalendarComponentDB() = default;

bool CICalendarComponentDB::addComponent(std::unique_ptr<CICalendarComponent>& component) {
    if (!component || component->getMapKey().empty()) {
        return false;
    }
    const std::string key = component->getMapKey();
    CICalendarComponent* added = component.get();
    const auto found = components_.find(key);
    if (found == components_.end()) {
        components_.emplace(key, std::move(component));
    } else {
        if (component->getSequence() <= found->second->getSequence()) {
            return false;
        }
        std::unique_ptr<CICalendarComponent> displaced = std::move(found->second);
        found->second = std::move(component);
        displaced->removed();
    }
    added->added();
    return true;
}

std::unique_ptr<CICalendarComponent> CICalendarComponentDB::removeComponent(
    CICalendarComponent* component) {
    if (component == nullptr) {
        return nullptr;
    }
    const auto found = components_.find(component->getMapKey());
    if (found == components_.end() || found->second.get() != component) {
        return nullptr;
    }
    component->removed();
    std::unique_ptr<CICalendarComponent> taken = std::move(found->second);
    components_.erase(found);
    return taken;
}

void CICalendarComponentDB::removeAllComponents() {
    for (const auto& entry : components_) {
        entry.second->removed();
    }
    components_.clear();
}

CICalendarComponent* CICalendarComponentDB::findComponent(const std::string& key) const {
    const auto found = components_.find(key);
    return found == components_.end() ? nullptr : found->second.get();
}

}  // namespace iCal

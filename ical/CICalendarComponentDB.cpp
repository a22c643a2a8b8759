/*
 * Keeps a calendar's components in a map under each one's map key, owning them, and ties
 * recurrence overrides to their masters. addComponent takes ownership and keeps the stored
 * component unless the newcomer has a higher SEQUENCE. It then links the newcomer, unlinks and
 * notifies any displaced component, and notifies the added one, in that order. Overrides are
 * tracked per UID by RECURRENCE-ID in recurrenceIds_, with recurrenceIdTexts_ holding their texts
 * so each is recorded once. findOverride rebuilds an override's key from UID and id. Removal
 * unlinks a departing master's overrides but keeps the recorded ids, so lookups skip ids whose
 * component is gone.
 */
#include "ical/CICalendarComponentDB.h"

#include <algorithm>

#include "ical/CICalendarComponent.h"
#include "ical/CICalendarComponentRecur.h"

namespace iCal {

CICalendarComponentDB::CICalendarComponentDB() = default;

CICalendarComponentDB::~CICalendarComponentDB() = default;

bool CICalendarComponentDB::addComponent(std::unique_ptr<CICalendarComponent>& component) {
    // An empty key refuses the component before any move, so the caller's pointer still holds it.
    if (!component || component->getMapKey().empty()) {
        return false;
    }
    const std::string key = component->getMapKey();
    // Raw pointer kept because `component` is emptied by the moves below, yet the new object is
    // still needed for linking and for added().
    CICalendarComponent* added = component.get();
    // Keeps a replaced component alive until the new one is stored and linked, so its unlinking
    // and removed() call happen before it is destroyed on return.
    std::unique_ptr<CICalendarComponent> displaced;
    const auto found = components_.find(key);
    if (found == components_.end()) {
        components_.emplace(key, std::move(component));
    } else {
        // Equal SEQUENCE refuses too: stored 3 against incoming 3 returns false with `component`
        // still owning it, while incoming 4 replaces the stored one.
        if (component->getSequence() <= found->second->getSequence()) {
            return false;
        }
        displaced = std::move(found->second);
        found->second = std::move(component);
    }
    // Runs in both branches, so a replacing master takes over every stored override of its UID
    // before the old master is unlinked below.
    if (auto* recurring = dynamic_cast<CICalendarComponentRecur*>(added)) {
        link(*recurring);
    }
    if (displaced) {
        // Linking moved the overrides of a displaced master to the new one; an
        // override displaced without a new master is left by none of them.
        if (auto* old = dynamic_cast<CICalendarComponentRecur*>(displaced.get())) {
            unlinkOverrides(*old);
        }
        displaced->removed();
    }
    // added() comes last, after any displaced component has been told it was removed.
    added->added();
    return true;
}

// For an override, records its RECURRENCE-ID and points it at the stored master if there is one;
// for a master, points every stored override of its UID at it, so the pair ends up linked
// whichever arrives first.
void CICalendarComponentDB::link(CICalendarComponentRecur& component) {
    const std::string& uid = component.getUID();
    if (component.hasRecurrenceId()) {
        // Recorded once per RECURRENCE-ID text: an override read again replaces the one
        // stored and is not a second override.
        if (recurrenceIdTexts_[uid].insert(component.getRecurrenceId().toText()).second) {
            recurrenceIds_[uid].push_back(component.getRecurrenceId());
        }
        // The master is looked up under the override's master key; when none is stored, setMaster
        // is not called and the override keeps its current master.
        if (auto* master =
                dynamic_cast<CICalendarComponentRecur*>(findComponent(component.getMasterKey()))) {
            component.setMaster(master);
        }
        return;
    }
    const auto ids = recurrenceIds_.find(uid);
    if (ids == recurrenceIds_.end()) {
        return;
    }
    for (const CICalendarDateTime& id : ids->second) {
        // Ids whose override is no longer stored are skipped.
        if (CICalendarComponentRecur* override = findOverride(uid, id)) {
            override->setMaster(&component);
        }
    }
}

void CICalendarComponentDB::unlinkOverrides(const CICalendarComponentRecur& master) {
    std::vector<CICalendarComponentRecur*> overrides;
    getOverrides(master.getUID(), overrides);
    for (CICalendarComponentRecur* override : overrides) {
        // Only overrides still pointing at this exact object are reset; passing the override
        // itself makes setMaster return without finalising again.
        if (override->getMaster() == &master) {
            override->setMaster(override);
        }
    }
}

std::unique_ptr<CICalendarComponent> CICalendarComponentDB::removeComponent(
    CICalendarComponent* component) {
    if (component == nullptr) {
        return nullptr;
    }
    const auto found = components_.find(component->getMapKey());
    // The pointer must be the very object stored under its key; another object with the same key,
    // such as a copy, is refused with null.
    if (found == components_.end() || found->second.get() != component) {
        return nullptr;
    }
    // removed() is called while the component is still in the map.
    component->removed();
    std::unique_ptr<CICalendarComponent> taken = std::move(found->second);
    components_.erase(found);
    if (auto* recurring = dynamic_cast<CICalendarComponentRecur*>(taken.get())) {
        // Overrides that pointed at the departing master become their own masters, so none keeps
        // pointing into an object the caller now owns.
        unlinkOverrides(*recurring);
    }
    return taken;
}

// Unlike removeComponent, no overrides are unlinked here, since every component is deleted
// together.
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

CICalendarComponentRecur* CICalendarComponentDB::findOverride(
    const std::string& uid, const CICalendarDateTime& recurrenceId) const {
    // The key is built like an override's map key, "r:" then UID then id text; a component under
    // that key that is not recurring gives null through the cast.
    return dynamic_cast<CICalendarComponentRecur*>(
        findComponent("r:" + uid + recurrenceId.toText()));
}

void CICalendarComponentDB::getOverrides(const std::string& uid,
                                         std::vector<CICalendarComponentRecur*>& list) const {
    const auto ids = recurrenceIds_.find(uid);
    if (ids == recurrenceIds_.end()) {
        return;
    }
    for (const CICalendarDateTime& id : ids->second) {
        if (CICalendarComponentRecur* override = findOverride(uid, id)) {
            list.push_back(override);
        }
    }
}

void CICalendarComponentDB::getRecurrenceIds(const std::string& uid,
                                             std::vector<CICalendarDateTime>& ids) const {
    const auto found = recurrenceIds_.find(uid);
    if (found != recurrenceIds_.end()) {
        // Assigns rather than appends, so earlier contents of `ids` are replaced whenever the UID
        // has a record.
        ids = found->second;
    }
}

}  // namespace iCal

// Contexts and option sets: creation, registration and release.
#include <algorithm>
#include <new>

#include "linear/interface/linear_context.h"

namespace symdec::linear {
namespace {

// The only key setAdditionOption accepts; any other key returns kInvalidRequest and changes
// nothing.
constexpr int kAdditionOptionKey = 1000;
constexpr int kInvalidRequest = 100;

bool valid(const LinearOptionSet* handle) {
    return handle != nullptr && handle->magic == kHandleMagic && handle->state != nullptr;
}

// A new option set bound to `context`, registered in its list; null when
// memory cannot be had.
LinearOptionSet* newOptionSet(LinearContext* context, const LinearOptions& options) {
    // Allocation failures give null instead of throwing. A failed push_back releases both
    // allocations, so no half-built set stays registered.
    auto* set = new (std::nothrow) LinearOptionSet{};
    if (set == nullptr) return nullptr;
    set->results = new (std::nothrow) LinearResult[kMaxResults]{};
    if (set->results == nullptr) {
        delete set;
        return nullptr;
    }
    try {
        context->optionSets.push_back(set);
    } catch (...) {
        delete[] set->results;
        delete set;
        return nullptr;
    }
    set->magic = kHandleMagic;
    set->state = context;
    set->options = options;
    set->imageInfo = {0, 1, 0};
    set->additionOption = 1;
    return set;
}

// Does not unregister the set; deleteOptions and disconnectDecoder remove it from the context's
// list first.
void freeOptionSet(LinearOptionSet* set) {
    delete[] set->results;
    set->magic = 0;
    delete set;
}

}  // namespace

// The context exists only through its option sets. If the first set cannot be made, the context is
// deleted at once.
LinearOptionSet* connectDecoder() {
    auto* context = new (std::nothrow) LinearContext;
    if (context == nullptr) return nullptr;
    LinearOptionSet* set = newOptionSet(context, defaultOptions());
    if (set == nullptr) delete context;
    return set;
}

LinearOptionSet* createOptions(LinearOptionSet* handle, const LinearOptions* options) {
    if (!valid(handle) || options == nullptr) return nullptr;
    LinearOptions copy = *options;
    // A last column of 0 is treated as unset, so effectiveOptions extends the region to the right
    // edge instead of column 0.
    if (copy.roiLastColumn == 0) copy.roiLastColumn = -1;
    return newOptionSet(handle->state, copy);
}

int setAdditionOption(LinearOptionSet* handle, int key, int value) {
    if (!valid(handle) || key != kAdditionOptionKey) return kInvalidRequest;
    handle->additionOption = value;
    return 0;
}

void deleteOptions(LinearOptionSet* handle) {
    if (!valid(handle)) return;
    auto& sets = handle->state->optionSets;
    // Removes every occurrence of the handle from the list before the memory goes, so no
    // registered pointer dangles.
    sets.erase(std::remove(sets.begin(), sets.end(), handle), sets.end());
    freeOptionSet(handle);
}

// Releases the given set, then every other set of the same context (last first), then the context.
// Every handle of that context is unusable afterwards.
void disconnectDecoder(LinearOptionSet* handle) {
    if (!valid(handle)) return;
    LinearContext* context = handle->state;
    deleteOptions(handle);
    while (!context->optionSets.empty()) {
        LinearOptionSet* last = context->optionSets.back();
        context->optionSets.pop_back();
        freeOptionSet(last);
    }
    delete context;
}

}  // namespace symdec::linear

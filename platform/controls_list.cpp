/*
 * Keeps a list's rows, selection and scroll position in step while rows are added, removed and
 * searched. Inserting shifts sel so that it stays on the same row, and deleting the selected row
 * clears it; drawing and notifying are left to the controls.
 */
#include "platform/controls_list.h"

#include <strings.h>

namespace user {

int ListModel::Add(const char* text) {
    std::string t = text ? text : "";
    int at = int(items.size());
    if (sorted) {
        // Goes past equal texts too, so duplicates keep the order they were added in.
        at = 0;
        while (at < int(items.size()) && strcasecmp(items[size_t(at)].text.c_str(), t.c_str()) <= 0) ++at;
    }
    items.insert(items.begin() + at, Item{t, 0});
    if (sel >= at) ++sel;
    return at;
}

int ListModel::Insert(int index, const char* text) {
    if (index == -1) index = int(items.size());
    if (index < 0 || index > int(items.size())) return -1;
    items.insert(items.begin() + index, Item{text ? text : "", 0});
    if (sel >= index) ++sel;
    return index;
}

bool ListModel::Delete(int index) {
    if (!Valid(index)) return false;
    items.erase(items.begin() + index);
    if (sel == index) sel = -1;
    else if (sel > index) --sel;
    if (top >= int(items.size())) top = items.empty() ? 0 : int(items.size()) - 1;
    return true;
}

int ListModel::Find(int start, const char* prefix, bool exact) const {
    int n = int(items.size());
    if (!prefix || n == 0) return -1;
    size_t len = std::char_traits<char>::length(prefix);
    for (int k = 1; k <= n; ++k) {
        // With 3 rows and start 2, the first row tried is 0 and the last is 2, the start itself.
        int i = ((start < 0 ? -1 : start) + k) % n;
        const std::string& t = items[size_t(i)].text;
        if (exact ? strcasecmp(t.c_str(), prefix) == 0 : strncasecmp(t.c_str(), prefix, len) == 0) return i;
    }
    return -1;
}

}  // namespace user

// The item list shared by list boxes and combo boxes.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

namespace user {

struct ListModel {
    struct Item {
        std::string text;
        LPARAM data;
    };
    std::vector<Item> items;
    int sel = -1;
    int top = 0;
    bool sorted = false;

    // Index of the new item; -1 when index is out of range.
    int Add(const char* text);
    int Insert(int index, const char* text);
    bool Delete(int index);
    // First item at or after start+1 whose text begins with prefix (case
    // blind), wrapping; exact: the whole text. -1 when none.
    int Find(int start, const char* prefix, bool exact) const;
    bool Valid(int i) const { return i >= 0 && i < int(items.size()); }
};

}  // namespace user

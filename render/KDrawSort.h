#pragma once
// The draw-order sort: a quicksort whose pivots come from the platform's
// process-wide 15-bit generator, so sorting a group advances that generator
// exactly as the rest of the program expects. Not stable: items that compare
// equal may change places, and nothing may rely on their order.
#include "platform/KPlatformRandom.h"

#include <utility>

template <typename T, typename Less>
void KDrawSort(T* items, int count, Less less)
{
    // Recurse into the smaller side and loop over the larger, so the stack
    // stays logarithmic whatever the pivots.
    int low = 0;
    int high = count - 1;
    while (low < high) {
        int pivotIndex = low + KPlatform::Rand() % (high - low + 1);
        std::swap(items[pivotIndex], items[high]);
        const T pivot = items[high];
        int store = low;
        for (int i = low; i < high; ++i) {
            if (less(items[i], pivot)) {
                std::swap(items[i], items[store]);
                ++store;
            }
        }
        std::swap(items[store], items[high]);
        if (store - low < high - store) {
            KDrawSort(items + low, store - low, less);
            low = store + 1;
        } else {
            KDrawSort(items + store + 1, high - store, less);
            high = store - 1;
        }
    }
}

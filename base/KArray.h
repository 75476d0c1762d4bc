#pragma once
// KArray: the engine's growable array of pointers or fixed-size records.
//
// Appending to a full array doubles its capacity (0 becomes 1). Removing keeps
// the order of the rest and, unless KeepCapacity is set, halves the capacity
// once the count falls to a quarter of it or less, never below MinCapacity.
// The array never owns what its pointers point to; the owner deletes them.
//
// Walk an array that callbacks may grow by index, never by a held pointer into
// its storage: an append reallocates.
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

template <typename T>
class KArray {
    static_assert(std::is_trivially_copyable_v<T>, "KArray holds pointers or plain records");

public:
    KArray() = default;
    explicit KArray(int minCapacity, bool keepCapacity = false)
        : MinCapacity(minCapacity), KeepCapacity(keepCapacity)
    {
        Reserve(minCapacity);
    }
    KArray(const KArray&) = delete;
    KArray& operator=(const KArray&) = delete;
    ~KArray() { free(Items); }

    int Count() const { return Size; }
    int Capacity() const { return Allocated; }
    bool IsEmpty() const { return Size == 0; }
    T& operator[](int index) { return Items[index]; }
    const T& operator[](int index) const { return Items[index]; }
    T* begin() { return Items; }
    T* end() { return Items + Size; }
    const T* begin() const { return Items; }
    const T* end() const { return Items + Size; }

    void SetKeepCapacity(bool keep) { KeepCapacity = keep; }
    void SetMinCapacity(int minimum) { MinCapacity = minimum; }

    void Add(const T& item)
    {
        if (Size == Allocated)
            Reallocate(Allocated == 0 ? 1 : Allocated * 2);
        Items[Size++] = item;
    }

    void RemoveAt(int index)
    {
        if (index < 0 || index >= Size)
            return;
        memmove(static_cast<void*>(Items + index), Items + index + 1, sizeof(T) * size_t(Size - index - 1));
        --Size;
        ShrinkIfSparse();
    }

    // Removes the first item equal to the given one; false when there is none.
    bool Remove(const T& item)
    {
        int index = Find(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }

    int Find(const T& item) const
    {
        for (int i = 0; i < Size; ++i)
            if (memcmp(&Items[i], &item, sizeof(T)) == 0)
                return i;
        return -1;
    }

    void Clear()
    {
        Size = 0;
        ShrinkIfSparse();
    }

    void Reserve(int capacity)
    {
        if (capacity > Allocated)
            Reallocate(capacity);
    }

private:
    void ShrinkIfSparse()
    {
        if (KeepCapacity)
            return;
        int target = Allocated;
        while (target > 1 && Size <= target / 4 && target / 2 >= MinCapacity)
            target /= 2;
        if (target != Allocated)
            Reallocate(target < MinCapacity ? MinCapacity : target);
    }

    void Reallocate(int capacity)
    {
        if (capacity == 0) {
            free(Items);
            Items = nullptr;
            Allocated = 0;
            return;
        }
        T* grown = static_cast<T*>(realloc(static_cast<void*>(Items), sizeof(T) * size_t(capacity)));
        if (!grown)
            throw std::bad_alloc();
        Items = grown;
        Allocated = capacity;
    }

    T* Items = nullptr;
    int Size = 0;
    int Allocated = 0;
    int MinCapacity = 0;
    bool KeepCapacity = false;
};

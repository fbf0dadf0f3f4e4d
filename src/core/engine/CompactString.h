/*
 * Keeps the text in a union of 24 inline bytes and a heap pointer with a size, told apart by the
 * last byte. The value 0xFF marks the heap form; any other value is the free inline room, so the
 * size is 23 minus it. Copies build a fresh object and then move it. Moves take all 24 bytes raw
 * and leave the source empty inline, so exactly one object frees a heap block.
 */
#pragma once
// A file name held in 24 bytes: names up to 23 bytes (most names) need no heap
// block of their own; longer ones take one of exactly their size. It keeps any
// bytes, NUL excepted, and reads as a std::string_view.

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace ts {

class TCompactString {
public:
    TCompactString() { SetInlineSize(0); }
    TCompactString(std::string_view text) { Assign(text); }
    TCompactString(const char* text) : TCompactString(std::string_view(text)) {}
    TCompactString(const std::string& text) : TCompactString(std::string_view(text)) {}
    TCompactString(const TCompactString& other) : TCompactString(other.View()) {}
    // Copies the raw bytes, heap pointer included; resetting the source to empty inline keeps its
    // destructor from freeing the block this object now owns.
    TCompactString(TCompactString&& other) noexcept
    {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.SetInlineSize(0);
    }
    ~TCompactString() { Release(); }

    TCompactString& operator=(const TCompactString& other)
    {
        // Copying before the move keeps assigning from itself working: the text is read before
        // Release frees the old block.
        TCompactString copy(other);
        return *this = std::move(copy);
    }
    TCompactString& operator=(TCompactString&& other) noexcept
    {
        // Without this check a self-move would free the heap block and then end empty.
        if (this != &other) {
            Release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.SetInlineSize(0);
        }
        return *this;
    }
    TCompactString& operator=(std::string_view text)
    {
        // The copy is made first because the view may point into this object's own bytes, which
        // Release would free.
        TCompactString copy(text);
        return *this = std::move(copy);
    }
    TCompactString& operator=(const char* text) { return *this = std::string_view(text); }
    TCompactString& operator=(const std::string& text) { return *this = std::string_view(text); }

    const char* data() const { return IsHeap() ? heap_.Data : bytes_; }
    const char* c_str() const { return data(); }
    // Inline, the tag byte holds the free room: 5 bytes of text leave 18, and 23 - 18 gives 5.
    std::size_t size() const { return IsHeap() ? heap_.Size : kInline - static_cast<unsigned char>(bytes_[kInline]); }
    bool empty() const { return size() == 0; }
    std::string_view View() const { return {data(), size()}; }
    operator std::string_view() const { return View(); }
    std::string str() const { return std::string(View()); }

    friend bool operator==(const TCompactString& a, std::string_view b) { return a.View() == b; }
    friend auto operator<=>(const TCompactString& a, std::string_view b) { return a.View() <=> b; }
    friend std::string operator+(const std::string& a, const TCompactString& b) { return a + std::string(b.View()); }
    friend std::ostream& operator<<(std::ostream& out, const TCompactString& text) { return out << text.View(); }

private:
    static constexpr std::size_t kInline = 23;
    static constexpr unsigned char kHeapTag = 0xFF;

    struct THeap {
        char* Data;
        std::size_t Size;
    };

    bool IsHeap() const { return static_cast<unsigned char>(bytes_[kInline]) == kHeapTag; }
    // The tag byte holds the free inline room, so a full inline text ends with a 0.
    void SetInlineSize(std::size_t size)
    {
        bytes_[size] = '\0';
        bytes_[kInline] = static_cast<char>(kInline - size);
    }
    void Assign(std::string_view text)
    {
        if (text.size() <= kInline) {
            std::memcpy(bytes_, text.data(), text.size());
            SetInlineSize(text.size());
            return;
        }
        // One byte more than the text holds a NUL, so c_str works for heap text too; the 0xFF tag
        // can never be a free-room value, since that is at most 23.
        char* data = new char[text.size() + 1];
        std::memcpy(data, text.data(), text.size());
        data[text.size()] = '\0';
        heap_ = THeap{data, text.size()};
        bytes_[kInline] = static_cast<char>(kHeapTag);
    }
    void Release()
    {
        // Leaves the pointer in place, so it is only called where the bytes are overwritten next
        // or the object ends.
        if (IsHeap())
            delete[] heap_.Data;
    }

    union {
        char bytes_[kInline + 1];
        THeap heap_;
    };
};

} // namespace ts

/*
 * Appends text, characters and numbers to a caller's buffer, which has to outlive the object. Each
 * append stops one byte short of the capacity and ends the string again, so data() can be read
 * between calls as long as the capacity is not zero.
 */
#pragma once
// Text built in a fixed buffer without allocating: usable inside a signal
// handler. Overlong text is cut, never overflows.

#include <cstddef>
#include <cstdint>

namespace vto::crash {

class SignalSafeText {
public:
	SignalSafeText(char *buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) { terminate(); }

	SignalSafeText &add(const char *text)
	{
		while (text && *text && size_ + 1 < capacity_)
			buffer_[size_++] = *text++;
		terminate();
		return *this;
	}

	SignalSafeText &addChar(char c)
	{
		if (size_ + 1 < capacity_)
			buffer_[size_++] = c;
		terminate();
		return *this;
	}

	SignalSafeText &addDecimal(long long value)
	{
		// Negated as unsigned, since the lowest long long has no positive counterpart.
		unsigned long long magnitude = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
		if (value < 0)
			addChar('-');
		char digits[24];
		int count = 0;
		do {
			digits[count++] = char('0' + magnitude % 10);
			magnitude /= 10;
		} while (magnitude > 0);
		// Digits were stored lowest first: 120 stands as 0, 2, 1 and is added backwards.
		while (count > 0)
			addChar(digits[--count]);
		return *this;
	}

	SignalSafeText &addHex(uintptr_t value)
	{
		add("0x");
		// Two hex digits per byte, so the widest value just fits.
		char digits[2 * sizeof(uintptr_t)];
		int count = 0;
		do {
			digits[count++] = "0123456789abcdef"[value & 0xf];
			value >>= 4;
		} while (value > 0);
		while (count > 0)
			addChar(digits[--count]);
		return *this;
	}

	const char *data() const { return buffer_; }
	size_t size() const { return size_; }

private:
	void terminate()
	{
		if (capacity_ > 0)
			buffer_[size_ < capacity_ ? size_ : capacity_ - 1] = '\0';
	}

	char *buffer_;
	size_t capacity_;
	size_t size_ = 0;
};

} // namespace vto::crash

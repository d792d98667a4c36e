/*
 * Holds back floods of equal log records: admit builds a key from the record, looks it up and
 * tells the caller to write it or merely counts it. One mutex guards the lists, the index and the
 * totals, and the methods ending in Locked expect it to be held. The first copy held back starts a
 * thread that sleeps until the earliest window with a count ends, then sweeps. Counts go to the
 * sink as records of their own, through submitOwn.
 */
#include "log-repeats.h"

#include "log-sink.h"

#include <algorithm>
#include <iterator>
#include <thread>

namespace vto::journal {

size_t RepeatFilter::Line::bytes() const
{
	// The key twice over (the line and the index), the module, and the
	// nodes of the list and of the index.
	return key.size() + module.size() + sizeof(Line) + 64;
}

RepeatFilter &RepeatFilter::instance()
{
	// Never destroyed, like the sink: its thread may still be waiting at exit.
	static RepeatFilter *filter = new RepeatFilter;
	return *filter;
}

RepeatFilter::Clock::time_point RepeatFilter::now() const
{
	return clock_ ? clock_() : Clock::now();
}

bool RepeatFilter::admit(const RecordSource &source, const std::string &message, const Json &fields)
{
	const std::string_view module = source.module ? source.module : "";
	const std::string_view kind = source.kind ? source.kind : "";
	// Invalid UTF-8 is replaced in the dump; the default handler would throw out of the logging
	// call.
	const std::string fieldsText =
		fields.empty() ? std::string() : fields.dump(-1, ' ', false, Json::error_handler_t::replace);
	std::string key;
	key.reserve(4 + kind.size() + module.size() + message.size() + fieldsText.size());
	key += char('0' + int(source.level));
	key += source.personal ? '1' : '0';
	key += kind;
	// The zero bytes keep neighbours apart: kind "ab" with module "c" must not share a key with
	// "a" and "bc".
	key += '\0';
	key += module;
	key += '\0';
	const size_t messageBegin = key.size();
	key += message;
	key += '\0';
	key += fieldsText;
	if (key.size() > kMaxKeyBytes)
		return true;

	std::lock_guard lock(mutex_);
	const Clock::time_point current = now();
	if (const auto found = index_.find(key); found != index_.end()) {
		const Lines::iterator it = found->second;
		Line &line = *it;
		if (current - line.start >= limits_.window) {
			writeCountLocked(line);
			line.start = current;
			line.seen = 0;
		}
		++line.seen;
		line.last = current;
		// Kept from being given up for the longest time in its list.
		Lines &from = listOf(line);
		// The old list was taken before this flag can flip, so the splice moves the node to the
		// end of the right list. Splicing keeps the index's iterator valid.
		line.repeating = line.repeating || line.seen > 1;
		listOf(line).splice(listOf(line).end(), from, it);
		// With written at 10, copies 1 to 10 pass and the 11th is the first one counted.
		if (line.seen <= limits_.written)
			return true;
		countLocked(line);
		return false;
	}

	Line line;
	line.key = std::move(key);
	line.module = std::string(module);
	line.messageBegin = messageBegin;
	line.messageSize = message.size();
	line.level = source.level;
	line.personal = source.personal;
	line.start = line.last = current;
	line.seen = 1;
	const size_t bytes = line.bytes();
	// Checked before making room, since a line that can never fit would push out all the others in
	// vain.
	if (bytes > limits_.maxBytes)
		return true;
	makeRoomLocked(bytes);
	once_.push_back(std::move(line));
	const Lines::iterator it = std::prev(once_.end());
	// The view refers into the string where it now lives.
	index_.emplace(std::string_view(it->key), it);
	bytes_ += bytes;
	return true;
}

void RepeatFilter::countLocked(Line &line)
{
	// pending_ counts lines, not copies, so only a line's first held-back copy raises it.
	if (line.counted++ > 0)
		return;
	++pending_;
	if (!flusherStarted_) {
		flusherStarted_ = true;
		std::thread([this] { flusherLoop(); }).detach();
	}
	// Its window may end before the one the thread waits for.
	wake_.notify_one();
}

void RepeatFilter::writeCountLocked(Line &line)
{
	if (line.counted == 0)
		return;
	using namespace std::chrono;
	const long long spanMs = duration_cast<milliseconds>(line.last - line.start).count();
	// Rounded up and at least 1: 2500 ms gives 3, and copies within the same millisecond give 1.
	const long long seconds = std::max(1LL, (spanMs + 999) / 1000);
	const std::string count = std::to_string(line.counted);
	const std::string secondsText = std::to_string(seconds);
	std::string text = "\"";
	text.append(line.key, line.messageBegin, line.messageSize);
	text += "\" was logged " + count + " more times in " + secondsText + " s (counted, not written)";

	const RecordSource source = {"journal", line.personal, line.level, line.module.c_str(), nullptr, 0};
	const Timestamp time = currentTime();
	const unsigned thread = currentThreadId();
	Json fields = Json::object();
	fields["repeats"] = count;
	fields["seconds"] = secondsText;
	Json body = makeBody(source, time, thread, text, std::move(fields));
	const HandlerView view = {source.personal, source.level, source.module, time.local, thread, nullptr, 0,
				  text.c_str()};
	line.counted = 0;
	--pending_;
	// Written while the filter is held: a copy of the line that opens its
	// next window is decided only afterwards, and so follows the count.
	LogSink::instance().submitOwn(std::move(body), view);
}

void RepeatFilter::eraseLocked(Lines::iterator it)
{
	if (it->counted > 0)
		--pending_;
	bytes_ -= it->bytes();
	// The index entry goes first because its key is a view into the string the list node owns.
	index_.erase(std::string_view(it->key));
	listOf(*it).erase(it);
}

void RepeatFilter::makeRoomLocked(size_t bytes)
{
	while (!index_.empty() && (index_.size() >= limits_.maxKeys || bytes_ + bytes > limits_.maxBytes)) {
		// The front is the line whose last copy is longest ago; its count is written before the
		// erase, or it would be lost.
		Lines &from = once_.empty() ? repeating_ : once_;
		const Lines::iterator oldest = from.begin();
		writeCountLocked(*oldest);
		eraseLocked(oldest);
	}
}

void RepeatFilter::sweepLocked(Clock::time_point current)
{
	for (Lines *lines : {&once_, &repeating_}) {
		// The lists are ordered by last copy, not by window start, so the walk cannot stop at the
		// first open window.
		for (auto it = lines->begin(); it != lines->end();) {
			const auto next = std::next(it);
			if (current - it->start >= limits_.window) {
				writeCountLocked(*it);
				eraseLocked(it);
			}
			it = next;
		}
	}
}

void RepeatFilter::flushAll()
{
	std::lock_guard lock(mutex_);
	for (Lines *lines : {&once_, &repeating_})
		for (Line &line : *lines)
			writeCountLocked(line);
	index_.clear();
	once_.clear();
	repeating_.clear();
	bytes_ = 0;
	pending_ = 0;
}

void RepeatFilter::flusherLoop()
{
	std::unique_lock lock(mutex_);
	for (;;) {
		// Waiting releases the mutex, and each wake leads to a fresh look at the state, so a
		// spurious one does no harm.
		if (pending_ == 0) {
			wake_.wait(lock);
			continue;
		}
		Clock::time_point end = Clock::time_point::max();
		for (const Lines *lines : {&once_, &repeating_})
			for (const Line &line : *lines)
				if (line.counted > 0)
					end = std::min(end, line.start + limits_.window);
		const Clock::time_point current = now();
		if (current < end) {
			// Real time, also under a test's clock: at most one window.
			const Clock::duration rest = std::min<Clock::duration>(end - current, limits_.window);
			wake_.wait_for(lock, rest);
			continue;
		}
		sweepLocked(current);
	}
}

// Counts are dropped unwritten here. flusherStarted_ stays set because the detached thread lives
// on and must not get a twin.
void RepeatFilter::resetForTesting()
{
	std::lock_guard lock(mutex_);
	index_.clear();
	once_.clear();
	repeating_.clear();
	bytes_ = 0;
	pending_ = 0;
	limits_ = Limits();
	clock_ = nullptr;
	wake_.notify_one();
}

void RepeatFilter::setLimitsForTesting(const Limits &limits)
{
	std::lock_guard lock(mutex_);
	limits_ = limits;
	// A new line's first copy is written whatever the limit, so less than 1 would have no meaning.
	limits_.written = std::max(1u, limits_.written);
	limits_.maxKeys = std::max<size_t>(1, limits_.maxKeys);
	wake_.notify_one();
}

void RepeatFilter::setClockForTesting(ClockFunction clock)
{
	std::lock_guard lock(mutex_);
	clock_ = clock;
	wake_.notify_one();
}

size_t RepeatFilter::keysForTesting()
{
	std::lock_guard lock(mutex_);
	return index_.size();
}

size_t RepeatFilter::bytesForTesting()
{
	std::lock_guard lock(mutex_);
	return bytes_;
}

} // namespace vto::journal

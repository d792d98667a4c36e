/*
 * Implements BgmDecoder without decoding: play remembers an address with its token and logs the
 * address, stop forgets both, and pausing and seeking do nothing. The destructor reports a
 * remembered song as finished, from a thread that it joins. What happens goes into one log for the
 * process, which has its own mutex and is cleared by reset between cases.
 */
#include "fake-bgm-decoder.h"

#include "bgm-decoder.h"

namespace fake_bgm_decoder {

Log &log()
{
	static Log instance;
	return instance;
}

void reset()
{
	std::lock_guard lock(log().mutex);
	log().plays.clear();
	log().playsWhileEnding.clear();
	log().endsReported = 0;
	log().destroyed = 0;
}

} // namespace fake_bgm_decoder

BgmDecoder::BgmDecoder(obs_source_t *source_, Started started_, Ended ended_, Loading loading_)
	: source(source_), started(std::move(started_)), ended(std::move(ended_)), loading(std::move(loading_))
{
}

BgmDecoder::~BgmDecoder()
{
	Request last;
	{
		std::lock_guard lock(mutex);
		quit = true;
		last = next;
	}
	// The decoder's mutex is free again by now. The end callback may call play, which locks it,
	// and the join below would otherwise wait forever.
	thread = std::thread([this, last] {
		if (last.address.empty() || !ended)
			return;
		{
			// Counted in a scope of its own, because play takes the log's mutex too and a
			// std::mutex cannot be locked twice by one thread.
			std::lock_guard lock(fake_bgm_decoder::log().mutex);
			++fake_bgm_decoder::log().endsReported;
		}
		ended(last.token, End::Finished);
	});
	thread.join();
	std::lock_guard lock(fake_bgm_decoder::log().mutex);
	// Counted last, so whoever sees the new number also finds the end and any late plays in the
	// log.
	++fake_bgm_decoder::log().destroyed;
}

void BgmDecoder::play(const std::string &address, uint64_t token)
{
	bool ending = false;
	{
		std::lock_guard lock(mutex);
		next = {address, token};
		// Read under the same lock that the destructor holds to set it, so a play from the end
		// callback is seen as late.
		ending = quit;
	}
	std::lock_guard lock(fake_bgm_decoder::log().mutex);
	fake_bgm_decoder::log().plays.push_back(address);
	if (ending)
		fake_bgm_decoder::log().playsWhileEnding.push_back(address);
}

void BgmDecoder::stop()
{
	std::lock_guard lock(mutex);
	next = {};
}

void BgmDecoder::setPaused(bool) {}

void BgmDecoder::seek(int64_t) {}

#pragma once
// What the case's own music decoder was asked, for the cases that build the
// music source with it (fake-bgm-decoder.cpp stands in for bgm-decoder.cpp).
// Its destruction ends the song asked for last: the end is reported from a
// thread of the decoder's own, which the destructor joins, as the real
// decoder's thread may report a song that ends as its source goes.

#include <mutex>
#include <string>
#include <vector>

namespace fake_bgm_decoder {

struct Log {
	std::mutex mutex;
	// Every song asked for, in order.
	std::vector<std::string> plays;
	// Songs asked for once the decoder's destruction had begun.
	std::vector<std::string> playsWhileEnding;
	// Ends the decoder reported while it was destroyed.
	int endsReported = 0;
	// Decoders whose destruction is over.
	int destroyed = 0;
};

Log &log();
void reset();

} // namespace fake_bgm_decoder

/*
 * Arithmetic and list handling for the encoder and bandwidth tests; nothing is kept between calls.
 * On the encoder side the canvas is capped, candidate sizes are produced from largest to smallest,
 * estimates and a pixel rate limit serve to filter them, and the survivors, still in that order,
 * decide the final size. On the bandwidth side the server list is trimmed, a measured rate is
 * turned into a credited one, and the server to use is picked by its index.
 */
#include "window-basic-auto-config-test-math.hpp"

#include <cmath>
#include <cstdlib>

namespace auto_config {

void CapCanvasArea(int &width, int &height)
{
	// The limit is above the area scaled to, so 1920 x 1200 (2304000) stays as it is, while 2560 x
	// 1600 with ratio 1.6 becomes 1820 x 1138, both sides truncated.
	if (width * height <= 2304000)
		return;
	const double ratio = double(width) / double(height);
	height = int(std::sqrt(2073600.0 / ratio));
	width = int(double(height) * ratio);
}

double PixelRateScore(int width, int height, int fpsNumerator, int fpsDenominator)
{
	const int pixels = width * height;
	// Integer division: 30000/1001 counts as 29, and a zero denominator gives a score of 0. The
	// rate's net exponent is 0.55, so doubling it raises the score about 1.46 times.
	const int rate = fpsDenominator ? fpsNumerator / fpsDenominator : 0;
	return std::pow(double(pixels), 0.85) * std::sqrt(std::pow(double(rate), 1.1));
}

double EstimateStreamKbps(int width, int height, int fpsNumerator, int fpsDenominator)
{
	// Scaled so that 1920 x 1080 at 60 comes to 5800; at 30 it is about 3961, and 1280 x 720 at 60
	// needs about 2911.
	return PixelRateScore(width, height, fpsNumerator, fpsDenominator) /
	       (PixelRateScore(1920, 1080, 60, 1) / 5800.0);
}

double EstimateMinimumKbps(int width, int height, int fpsNumerator, int fpsDenominator)
{
	return PixelRateScore(width, height, fpsNumerator, fpsDenominator) /
	       (PixelRateScore(1280, 720, 30, 1) / 3000.0);
}

void SnapToSupportedResolution(int &width, int &height, const std::vector<std::pair<int, int>> &sizes)
{
	int best = -1;
	std::pair<int, int> chosen;
	for (const auto &[w, h] : sizes) {
		const int distance = std::abs(w - width) + std::abs(h - height);
		if (best < 0 || distance < best) {
			best = distance;
			chosen = {w, h};
		}
	}
	if (best < 0)
		return;
	width = chosen.first;
	height = chosen.second;
}

int MaxPixelRate(bool software, int logicalCores, int physicalCores)
{
	if (!software)
		return physicalCores < 4 ? 27649000 : 138241000;
	if (logicalCores > 8 || physicalCores > 4)
		return 138241000;
	// With 8 logical cores the limit just admits 1920 x 1080 at 60, which is 124416000 pixels per
	// second; with 4 it admits that size at 30.
	if (physicalCores == 4)
		return logicalCores > 4 ? 124417000 : 62209000;
	return 15553000;
}

std::vector<CandidateCall> CandidateSequence(int fixedNumerator, int fixedDenominator)
{
	std::vector<CandidateCall> calls;
	const int heights[] = {2160, 1440, 1080, 720, 480, 360, 240};
	if (fixedNumerator && fixedDenominator) {
		for (int h : heights)
			calls.push_back({h, fixedNumerator, fixedDenominator, false});
	} else {
		for (int h : heights) {
			calls.push_back({h, 60, 1, false});
			calls.push_back({h, 30, 1, false});
		}
	}
	// Callers let a forced entry past their rate limits, so the smallest size is still tried when
	// the others were filtered out.
	calls.back().forced = true;
	return calls;
}

int CandidateWidth(int canvasWidth, int canvasHeight, int height)
{
	return int(double(canvasWidth) / double(canvasHeight) * double(height));
}

bool KeepMeasured(bool forced, unsigned long long skippedFrames)
{
	return forced || skippedFrames <= 10;
}

ResolutionCandidate ChooseCandidate(const std::vector<ResolutionCandidate> &collected, bool fixedRate,
				    bool favourHighFps)
{
	if (collected.empty())
		return {};
	// Candidates run from large to small with 60 before 30, so a 30 fps first means its 60 fps
	// twin was dropped. After 1920 x 1080 at 30, a 1280 x 720 at 60 (921600 pixels) wins; an 853 x
	// 480 at 60 (409440) does not.
	if (!fixedRate && favourHighFps && collected.size() >= 2) {
		const ResolutionCandidate &first = collected[0];
		const ResolutionCandidate &second = collected[1];
		const auto rate = [](const ResolutionCandidate &c) {
			return c.fpsDenominator ? double(c.fpsNumerator) / c.fpsDenominator : 0.0;
		};
		if (rate(first) == 30.0 && rate(second) == 60.0 && second.width * second.height >= 519400)
			return second;
	}
	return collected.front();
}

ResolutionCandidate CanvasFallback(int canvasWidth, int canvasHeight, int fixedNumerator, int fixedDenominator)
{
	if (fixedNumerator && fixedDenominator)
		return {canvasWidth, canvasHeight, fixedNumerator, fixedDenominator};
	return {canvasWidth, canvasHeight, 30, 1};
}

int MinimumStreamKbps(const ResolutionCandidate &chosen, bool softwareEncoder)
{
	// 1920 x 1080 at 30 is estimated at about 5976 and cut to 5950; for a hardware encoder that
	// becomes 5950 * 114 / 100 = 6783.
	int minimum = int(std::floor(EstimateMinimumKbps(chosen.width, chosen.height, chosen.fpsNumerator,
							 chosen.fpsDenominator) /
				     50.0) *
			  50.0);
	if (!softwareEncoder)
		minimum = minimum * 114 / 100;
	return minimum;
}

QString FpsText(int fpsNumerator, int fpsDenominator)
{
	const double fps = fpsDenominator ? double(fpsNumerator) / fpsDenominator : 0.0;
	// A whole rate in full: two significant digits would print 120 as "1.2e+02".
	return fpsDenominator < 2 ? QString::number(fps, 'f', 0) : QString::number(fps, 'f', 2);
}

// ---- The bandwidth test ----

namespace {

QString auto_config_chop_blanks(QString text)
{
	while (!text.isEmpty()) {
		const QChar last = text.back();
		if (last != u' ' && last != u'\t' && last != u'\n' && last != u'\r')
			break;
		text.chop(1);
	}
	return text;
}

} // namespace

QString BandwidthTestKey(const QString &key, bool twitch, const QString &selectedService, const QString &ruleService)
{
	if (twitch)
		return auto_config_chop_blanks(key) + QStringLiteral("?bandwidthtest");
	if (!ruleService.isEmpty()) {
		if (selectedService == ruleService || selectedService == ruleService + QStringLiteral(" - RTMP"))
			return auto_config_chop_blanks(key) + QStringLiteral("?test=true");
		if (selectedService == ruleService + QStringLiteral(" - FTL"))
			return auto_config_chop_blanks(key) + QStringLiteral("?test");
	}
	return key;
}

int MeasuredKbps(qint64 startBytes, qint64 endBytes, quint64 elapsedNs)
{
	if (elapsedNs == 0)
		elapsedNs = 1;
	const qint32 bytes = qint32(endBytes - startBytes);
	// Bits per millisecond equal kb/s, hence bytes * 8000000 / ns: 7500000 bytes in 10 s give
	// 6000.
	const unsigned __int128 product = (unsigned __int128)(quint64)(qint64)bytes * 8000000u;
	return int(quint32(product / elapsedNs));
}

int CreditedKbps(int serviceKbps, int measuredKbps, int droppedFrames)
{
	// For a service rate of 6000 the bar is 4500: a measured 4500 without drops counts as 6000,
	// with one drop as 3150.
	if (droppedFrames == 0 && measuredKbps >= serviceKbps * 75 / 100)
		return serviceKbps;
	return measuredKbps * 70 / 100;
}

int ChooseServer(const std::vector<ServerCandidate> &candidates)
{
	int best = -1;
	int bestKbps = 0;
	int bestConnectMs = 2147483647;
	for (size_t i = 0; i < candidates.size(); ++i) {
		const ServerCandidate &c = candidates[i];
		// The comparison is with the current best: 5700 at 40 ms replaces 6000 at 80 ms, then 6200
		// at 60 ms replaces that, being 500 faster.
		const bool better =
			std::abs(c.resultKbps - bestKbps) < 400 ? c.connectMs < bestConnectMs : c.resultKbps > bestKbps;
		if (better) {
			best = int(i);
			bestKbps = c.resultKbps;
			bestConnectMs = c.connectMs;
		}
	}
	return best;
}

std::vector<ServerCandidate> TrimCandidates(std::vector<ServerCandidate> candidates, const QString &selectedService,
					    const QString &ruleService, bool twitchAutoIngest,
					    const std::vector<ServerCandidate> &goLiveServers)
{
	const bool singleServer = candidates.size() < 3 ||
				  (!ruleService.isEmpty() && selectedService.left(11) == ruleService) ||
				  selectedService == QStringLiteral("Nimo TV");
	if (singleServer) {
		if (candidates.empty())
			candidates.push_back({});
		candidates.resize(1);
	} else if (twitchAutoIngest) {
		// A B C D E becomes A C D: the second entry goes, then the list is cut to three.
		candidates.erase(candidates.begin() + 1);
		if (candidates.size() > 3)
			candidates.resize(3);
	}
	if (!goLiveServers.empty()) {
		if (twitchAutoIngest && !candidates.empty())
			candidates.erase(candidates.begin());
		// Walked backwards because each entry is put in front, which keeps the go-live order.
		// Removing the same address first keeps a listed server from being tried twice.
		for (auto entry = goLiveServers.rbegin(); entry != goLiveServers.rend(); ++entry) {
			for (auto c = candidates.begin(); c != candidates.end(); ++c) {
				if (c->address == entry->address) {
					candidates.erase(c);
					break;
				}
			}
			candidates.insert(candidates.begin(), {entry->name, entry->address});
		}
		if (twitchAutoIngest && candidates.size() > 3)
			candidates.resize(3);
	}
	return candidates;
}

} // namespace auto_config

#pragma once
// The arithmetic of the auto-configuration's encoder tests: which sizes and
// rates are tried, what they are estimated to need, and which one is kept.

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace auto_config {

struct ResolutionCandidate {
	int width = 0;
	int height = 0;
	int fpsNumerator = 0;
	int fpsDenominator = 0;
};

// One call of a test: height, rate (0/0 for the fixed rate), forced.
struct CandidateCall {
	int height = 0;
	int fpsNumerator = 0;
	int fpsDenominator = 0;
	bool forced = false;
};

// Larger canvases are measured at the area of 1920 x 1080, same shape.
void CapCanvasArea(int &width, int &height);
double PixelRateScore(int width, int height, int fpsNumerator, int fpsDenominator);
double EstimateStreamKbps(int width, int height, int fpsNumerator, int fpsDenominator);
double EstimateMinimumKbps(int width, int height, int fpsNumerator, int fpsDenominator);
// The first size of the list nearest (width plus height distance) replaces
// the size; an empty list changes nothing.
void SnapToSupportedResolution(int &width, int &height, const std::vector<std::pair<int, int>> &sizes);
// Pixels per second the processor is allowed for the software encoder or a
// hardware one.
int MaxPixelRate(bool software, int logicalCores, int physicalCores);
// 7 heights at the fixed rate when both parts are set, else 14 height and
// rate pairs; the last is forced.
std::vector<CandidateCall> CandidateSequence(int fixedNumerator, int fixedDenominator);
// The width a height gets on the canvas's shape.
int CandidateWidth(int canvasWidth, int canvasHeight, int height);
// A measured candidate is kept when forced or when at most 10 frames were
// skipped.
bool KeepMeasured(bool forced, unsigned long long skippedFrames);
// The chosen candidate: the first, unless the high-rate rule prefers a 60 fps
// second of at least 519,400 pixels over a 30 fps first. Null size when
// nothing was collected.
ResolutionCandidate ChooseCandidate(const std::vector<ResolutionCandidate> &collected, bool fixedRate,
				    bool favourHighFps);
// What a canvas lower than every tried height gets: its own size at the asked
// rate (the fixed one when set, else 30 fps).
ResolutionCandidate CanvasFallback(int canvasWidth, int canvasHeight, int fixedNumerator, int fixedDenominator);
// The lowest stream bit rate the chosen size wants, in steps of 50, 14 %
// more for a hardware encoder.
int MinimumStreamKbps(const ResolutionCandidate &chosen, bool softwareEncoder);
// "60" for n/1, "29.97" for 30000/1001.
QString FpsText(int fpsNumerator, int fpsDenominator);

// ---- The bandwidth test ----

struct ServerCandidate {
	QString name;
	QString address;
	int resultKbps = 0;
	int connectMs = -1;
};

// The key the bandwidth test streams with: Twitch's and the one service with
// test rules (`ruleService`, its plain name, and its " - RTMP" and " - FTL"
// entries) get their test suffixes after trailing blanks are cut; any other
// key goes as it is.
QString BandwidthTestKey(const QString &key, bool twitch, const QString &selectedService, const QString &ruleService);
// kb/s over the measured span; a span of 0 counts as 1 ns.
int MeasuredKbps(qint64 startBytes, qint64 endBytes, quint64 elapsedNs);
// The full service rate when nothing dropped and at least 75 % of it got
// through, else 70 % of what got through.
int CreditedKbps(int serviceKbps, int measuredKbps, int droppedFrames);
// Rates within 400 kb/s are equal and the quicker connection wins; -1 when
// the list is empty.
int ChooseServer(const std::vector<ServerCandidate> &candidates);
// The servers tried, in order: short lists and single-server services try
// only the first, Twitch's automatic ingest three, the go-live servers first.
std::vector<ServerCandidate> TrimCandidates(std::vector<ServerCandidate> candidates, const QString &selectedService,
					    const QString &ruleService, bool twitchAutoIngest,
					    const std::vector<ServerCandidate> &goLiveServers);

} // namespace auto_config

#pragma once
// Reading the back end's answer to a live start, apart from the platform
// object that acts on it.

#include <QJsonObject>
#include <QJsonValue>

#include <string>
#include <utility>
#include <vector>

// A number the back end sends as a number or as text; 0 for anything else.
int veltoReplyInt(const QJsonValue &value);

struct VeltoLiveDestination {
	std::string streamUrl;
	std::string streamKey;
	int simulcastSeq = 0;
};

struct VeltoLiveStart {
	int errorCode = 0;
	int videoSeq = 0;
	int simulcastSeq = 0;
	std::string publishUrl;
	std::vector<VeltoLiveDestination> destinations;

	// A session without a number cannot be ended or followed.
	bool started() const { return errorCode == 0 && videoSeq != 0; }
};

VeltoLiveStart parseVeltoLiveStart(const QJsonObject &object);

// A server's query moves to its key: how a destination's address and key
// were sent, and so how the answer names them.
void veltoMoveQuery(std::string &server, std::string &key);

// Whether an answered destination is the one sent with this server and key.
bool veltoDestinationMatches(const VeltoLiveDestination &destination, std::string server, std::string key);

// The publish address split at its last '/' into server and key; both empty
// without one.
std::pair<std::string, std::string> veltoSplitPublishUrl(const std::string &publish);

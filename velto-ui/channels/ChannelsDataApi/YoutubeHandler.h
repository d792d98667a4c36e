#pragma once
// YouTube's channel handler: exchanges a login code, renews a token that is
// about to expire, then reads the channel; each a step of one chain that a
// failure ends early.

#include "TwitchDataHandler.h"

#include <libwebfetch/request.h>

#include <QMap>
#include <QVariant>

namespace vto::http {
class Reply;
}

class YoutubeHandler : public TwitchDataHandler {
	Q_OBJECT
public:
	using StepFunction = bool (YoutubeHandler::*)();

	YoutubeHandler() = default;
	~YoutubeHandler() override;

	QString getPlatformName() const override { return QStringLiteral("YouTube"); }
	bool tryToUpdate(const QVariantMap &info, const UpdateCallback &callback) override;
	void resetChannelData() override {}
	void resetLiveInfo() override;

	bool refreshToken();

protected:
	bool getRealToken();
	bool getBasicInfo();

private:
	void addStep(StepFunction step);
	bool runNextStep();
	bool downloadHeaderImageStep();
	void parseBasicInfo(const QVariantMap &reply);
	// A step's request through the shared frame; its failure ends the refresh.
	void sendStep(vto::http::Request request, const QString &requestName,
		      const std::function<void(const QByteArray &body)> &ok);
	void handleFailedStep(const QString &requestName, int statusCode, const QByteArray &body, int networkError);
	void handleRequestError(const QString &requestName, int statusCode, const QByteArray &body, int networkError);

	QMap<int, QVariant> m_steps;
};

Q_DECLARE_METATYPE(YoutubeHandler::StepFunction)

#pragma once
// YouTube's channel handler: exchanges a login code, renews a token that is
// about to expire, then reads the channel; each a step of one chain that a
// failure ends early.

#include "TwitchDataHandler.h"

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
	void handleFailedStep(const QString &requestName, const vto::http::Reply &reply);
	void handleRequestError(const QString &requestName, const vto::http::Reply &reply);

	QMap<int, QVariant> m_steps;
};

Q_DECLARE_METATYPE(YoutubeHandler::StepFunction)

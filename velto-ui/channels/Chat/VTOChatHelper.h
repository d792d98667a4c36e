#pragma once
// Which streaming service has a chat tab, and what each tab shows: the page
// (one of our own, or the service's chat web page), its start-up script,
// icons, texts, and the chat font scale the own pages are drawn at.

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <string>
#include <vector>

enum ChatTabIndex : int {
	ChatAll = 0,
	ChatRtmp = 1,
	ChatTwitch = 2,
	ChatYouTube = 3,
	ChatFacebook = 4,
	ChatZibbo = 5,
	ChatTorvuTV = 6,
	ChatKMova = 7,
	ChatAfreecaTV = 8,
	ChatTorvuShopping = 9,
	ChatCloudB2B = 10,
	ChatOther = 11,
	ChatTabCount = 12,
};

class VTOPlatformYoutube;

class VTOChatHelper : public QObject {
	Q_OBJECT

public:
	static VTOChatHelper *instance();

	int getChatIndex(const QVariantMap &record) const;
	QString getTabName(int index, bool lower = false) const;
	QString getPlatformName(int index) const;
	static bool hasChatPage(int index);
	static bool isLocalChatPage(int index);
	static bool isRemoteChatPage(int index);
	// The first selected service channel of the tab, in the store's order.
	QVariantMap findTabChannel(int index) const;
	// The platform of the YouTube tab's channel (the first selected YouTube
	// channel); null when none.
	VTOPlatformYoutube *youtubeOfTab() const;
	std::string getChatUrl(int index, const QVariantMap &record) const;
	QString getStartupScript(int index, const QString &url) const;
	QString getTabIconPath(const QString &lowerName, const QString &displayName, int state) const;
	QString getTabStyleSheet(const QString &objectName, const QString &lowerName, const QString &displayName) const;
	QString getRtmpPlaceholderText() const;
	QString getInvalidTipText() const;
	bool checkInvalidTip(QString &text) const;
	void reportTabShown(int index) const;

	// Our page of that file name: the downloaded copy when its download was
	// checked against the list's digest, else the installed one.
	static QString localPageUrl(const QString &fileName);
	// The folders our pages may come from; only pages there get the bridge.
	static bool isOwnChatPageUrl(const QString &url);
	static QString youtubeLoginScript(const QString &pageUrl);

	// ---- Font scale ----
	const std::vector<int> &scaleSteps() const { return steps; }
	int currentScale() const;
	int nextScale(bool increase) const;
	// 1 at the last step, 2 at the first, else 0.
	int scaleBoundary(int scale) const;
	void sendScale(int scale);

private:
	VTOChatHelper();
	std::vector<int> steps;
};

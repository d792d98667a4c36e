#pragma once
// The strip of the main frame with one capsule per channel of the store, a
// folded row for the viewer counts, the default services while no channel
// exists, and a loading cover while the store holds the strip.

#include <QFrame>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

#include <utility>
#include <vector>

class ChannelCapsule;
class ChannelFoldCapsule;
class QBoxLayout;
class QPushButton;
class QTimer;
class QToolButton;
class VTOAddingFrame;

namespace Ui {
class ChannelsArea;
}

class VTOChannelsArea : public QFrame {
	Q_OBJECT
public:
	explicit VTOChannelsArea(QWidget *parent = nullptr);
	~VTOChannelsArea() override;

	// Tests: every delay (refresh, live-state update, re-sort, hiding the
	// cover) runs after `ms` instead of its own interval; negative restores them.
	void setDelayIntervalForTesting(int ms) { m_testDelayMs = ms; }
	bool isInitialized() const { return m_initialized; }
	bool isFolded() const { return m_isFolded; }

signals:
	void sigNextInitialize();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void wheelEvent(QWheelEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void changeEvent(QEvent *event) override;

private slots:
	void addChannel(const QString &channelUUID);
	void removeChannel(const QString &channelUUID);
	void updateChannelUi(const QString &channelUUID);
	void refreshChannels();
	void showChannelsAdd();
	void clearAll();
	void clearAllRTMP();
	void initializeNextStep();
	void endInitialize();
	void onFoldUpButtonClick();
	void onFoldDownButtonClick();
	void updateAllChannelsByDualOutput(bool bOpen);

private:
	using Method = void (VTOChannelsArea::*)();
	using CapsulePtr = QSharedPointer<ChannelCapsule>;
	using FoldCapsulePtr = QSharedPointer<ChannelFoldCapsule>;

	void createMyChannelsButtons();
	void createFoldButton();
	void createScrollButtons();
	void connectStore();
	void retranslate();

	void createChannelCapsule(const QVariantMap &record, bool restoreDockState);
	void createFoldCapsule(const QVariantMap &record);
	void startInitialize();
	bool switchDisplayFrame();
	void updateScrollState(int edge);
	void updateScrollButtons();
	bool needScroll();
	void ensureEdgeCapsuleVisible(bool left);
	void scrollStep(bool left);
	int insertIndexByOrder(QBoxLayout *layout, bool folded, int order) const;
	void insertCapsule(ChannelCapsule *capsule, int order);
	void insertFoldCapsule(ChannelFoldCapsule *capsule, int order);
	void refreshCapsules();
	int displayedCapsuleCount() const;
	void removeCapsules(const QString &uuid);
	void resortChannels();
	void showLoading(bool hold);
	void hideLoading();
	void updateByLiveState();
	void enableForReadyState();
	bool isUserStatusChanged() const;
	void delayRefresh();
	void delayUpdateByLiveState();
	void delayCall(Method method, int ms);
	void cancelDelayCall(Method method);
	int delayInterval(int ms) const { return m_testDelayMs >= 0 ? m_testDelayMs : ms; }
	void setLeftMargin(int margin);
	void setAreaHeight(int height);

	Ui::ChannelsArea *ui = nullptr;
	// A handful of methods: a list searched by equality serves as the map.
	std::vector<std::pair<Method, QTimer *>> m_delayTimers;
	QTimer *m_refreshTimer = nullptr;
	QMap<QString, CapsulePtr> m_capsules;
	QMap<QString, FoldCapsulePtr> m_foldCapsules;
	QPushButton *m_leftButton = nullptr;
	QPushButton *m_rightButton = nullptr;
	VTOAddingFrame *m_loadingFrame = nullptr;
	bool m_holding = false;
	bool m_initialized = false;
	QList<QVariantMap> m_pendingRecords;
	QToolButton *m_myChannelsIconBtn = nullptr;
	QPushButton *m_myChannelsTxtBtn = nullptr;
	QPushButton *m_foldUpButton = nullptr;
	QPushButton *m_foldDownButton = nullptr;
	bool m_isFolded = false;
	QMap<QString, QVariantMap> m_dualOutputSnapshot;
	bool m_loadingShown = false;
	int m_testDelayMs = -1;
};

#pragma once
// The browser's list page: the group combo box and the tiles of the chosen
// group, with a loading or a retry overlay while there is nothing to show.

#include "common/VTOLoadingEvent.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>

class FlowLayout;
class QLabel;
class QScrollArea;
class VTOComboBox;
class VTOSceneTemplateMainSceneItem;
namespace vto::rsm {
struct Group;
}

class VTOSceneTemplateMainScene : public QWidget {
	Q_OBJECT

public:
	explicit VTOSceneTemplateMainScene(QWidget *parent = nullptr);
	~VTOSceneTemplateMainScene() override;

	void updateComboBoxList();
	void showLoading(QWidget *host);
	void hideLoading();
	// The retry overlay, saying why below its heading when reason is given.
	void showRetry(const QString &reason = QString());
	void hideRetry();

	VTOComboBox *comboBox() const { return m_comboBox; }
	QWidget *listArea() const { return m_listArea; }
	QWidget *loadingView() const { return m_loadingView.data(); }
	QWidget *retryView() const { return m_retryView; }
	QLabel *retryReason() const { return m_retryReason; }
	// The tiles in flow order, visible or not.
	QList<VTOSceneTemplateMainSceneItem *> tiles() const;

public slots:
	void updateSceneList();
	void refreshItems(const QString &groupId);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void fillGroup(const QString &groupId, const vto::rsm::Group &group);
	QString currentGroupId() const;
	void alertDownloadFailed();
	void retry();

	QLabel *m_title = nullptr;
	VTOComboBox *m_comboBox = nullptr;
	QScrollArea *m_scrollArea = nullptr;
	QWidget *m_listArea = nullptr;
	FlowLayout *m_flowLayout = nullptr;
	QPointer<QWidget> m_loadingParent;
	QPointer<QWidget> m_loadingView;
	VTOLoadingEvent m_loadingEvent;
	QWidget *m_retryView = nullptr;
	QLabel *m_retryReason = nullptr;
	// Set by a group callback on any thread until its refresh ran; a
	// refresh wanted meanwhile runs right after it.
	std::atomic<bool> m_refreshPending{false};
	// Each failed item reports its group: one alert at a time.
	bool m_alertShowing = false;
	std::atomic<bool> m_refreshAgain{false};
};

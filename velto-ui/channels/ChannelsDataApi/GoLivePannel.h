#pragma once
// The go-live and record buttons of the status bar. A click becomes a
// request for a state change of the channel store; the buttons follow the
// store's live and record states. The store's own start and stop requests
// (hot keys, the front-end API, the platform core) pass here as well.

#include <QFrame>
#include <QString>

#include <memory>

class QEvent;
class QShowEvent;
class VTOAddingFrame;

namespace Ui {
class GoLivePannel;
}

class GoLivePannel : public QFrame {
	Q_OBJECT

public:
	explicit GoLivePannel(QWidget *parent = nullptr);
	~GoLivePannel() override;

public slots:
	// The busy indicator over the go-live button, spinning while shown.
	void setLoadingVisible(bool visible);

protected:
	void changeEvent(QEvent *event) override;
	void showEvent(QShowEvent *event) override;

private slots:
	void on_Record_toggled(bool isCheck);
	void toggleRecord(bool isStart = true);
	void updateRecordButton(int state);
	void on_GoLiveShift_toggled(bool isCheck);
	void toggleBroadcast(bool toStart = true);
	void updateGoliveButton(int state);

private:
	void updateRecordToolTip();

	std::unique_ptr<Ui::GoLivePannel> ui;
	QString m_goLiveText;
	QString m_finishLiveText;
	QString m_finishRehearsalText;
	bool m_isChangingBroadcast = false;
	bool m_isChangingRecord = false;
	VTOAddingFrame *m_loading = nullptr;
};

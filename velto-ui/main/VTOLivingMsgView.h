#pragma once
// The alert list window that the main frame's alert button opens: every
// message since the last clear, newest on top.

#include "common/VTOSideBarDialogView.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

// One entry of the alert list: the type's icon, the message and its age.
class VTOLivingMsgItem : public QWidget {
	Q_OBJECT

public:
	VTOLivingMsgItem(const QString &text, qint64 timeMs, int type, QWidget *parent = nullptr);

	void setMsg(const QString &text);
	void setType(int type);
	void updateTime(qint64 nowMs);

	QString message() const { return msg; }
	qint64 timeMs() const { return time; }
	int type() const { return toastType; }
	QString timeText() const;
	QLabel *iconLabel() const { return icon; }

private:
	QString msg;
	qint64 time = 0;
	int toastType = 0;
	QLabel *icon = nullptr;
	QLabel *msgLabel = nullptr;
	QLabel *timeLabel = nullptr;
};

class VTOLivingMsgView : public VTOSideBarDialogView {
	Q_OBJECT

public:
	struct Message {
		QString text;
		qint64 timeMs = 0;
		int type = 0;
	};

	VTOLivingMsgView(DialogInfo info, QWidget *parent = nullptr);
	~VTOLivingMsgView() override;

	void addMsg(const QString &text, qint64 timeMs, int type);
	void clearMsgs();
	int count() const { return int(items.size()); }
	// Oldest first.
	QList<Message> allMessages() const;
	const QList<VTOLivingMsgItem *> &entries() const { return items; }
	void updatePage();
	// 0 the empty page, 1 the list.
	int currentPage() const;
	void showView(bool visible);
	// Recomputes every entry's age.
	void refreshTimes();

	// Tests run the clock faster.
	static void setRefreshIntervalMs(int ms);

signals:
	void hideSignal();

protected:
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;
	void closeEvent(QCloseEvent *event) override;

private:
	QList<VTOLivingMsgItem *> items;
	qint64 now = 0;
	QTimer *refreshTimer = nullptr;
	QStackedWidget *pages = nullptr;
	QVBoxLayout *listLayout = nullptr;
};

// The message with every occurrence of url (in any case) turned into a link
// showing linkText, and line feeds into "<br/>".
QString format_toast_link(const QString &message, const QString &url, const QString &linkText);

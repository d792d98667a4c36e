#pragma once
// The alert list window that the main frame's alert button opens: every
// message since the last clear, newest on top.

#include "common/VTOSideBarDialogView.h"

#include <QList>
#include <QString>

class QVBoxLayout;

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
	int count() const { return int(messages.size()); }
	// Oldest first.
	const QList<Message> &allMessages() const { return messages; }
	void showView(bool visible);

signals:
	void hideSignal();

protected:
	void hideEvent(QHideEvent *event) override;
	void closeEvent(QCloseEvent *event) override;

private:
	QList<Message> messages;
	QVBoxLayout *listLayout = nullptr;
};

// The message with every occurrence of url (in any case) turned into a link
// showing linkText, and line feeds into "<br/>".
QString format_toast_link(const QString &message, const QString &url, const QString &linkText);

#pragma once
// The remote chat's own window: the lab's guide page, which names the chat
// page's address and the relay's. Closing it ends the remote chat.

#include "common/VTOSideBarDialogView.h"

#include <QPointer>

#include <functional>

class VTORemoteChatView : public VTOSideBarDialogView {
	Q_OBJECT
public:
	VTORemoteChatView(DialogInfo info, QWidget *parent = nullptr);
	~VTORemoteChatView() override;

	void setUrl(const QString &url);
	QString url() const { return m_url; }

	// Makes the page widget for a URL (tests put a plain widget there);
	// the default is the studio's browser widget.
	using PageFactory = std::function<QWidget *(const QString &url, QWidget *parent)>;
	static void setPageFactory(PageFactory factory);

private:
	QWidget *m_backView = nullptr;
	QPointer<QWidget> m_browserWidget;
	QString m_url;
};

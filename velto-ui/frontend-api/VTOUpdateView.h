#pragma once
// The modal dialog that offers a new version: a headline, the release page
// and the buttons. It decides nothing itself: Accepted means "update now"
// (or the confirm of a forced update); every other way out is Rejected.

#include <libwidgetkit/VTODialogView.h>

#include <QEventLoop>
#include <QPointer>
#include <QString>

#include <memory>

class VTOUpdateView : public VTODialogView {
	Q_OBJECT

public:
	// pageUrl: the release page; loaded only when it is an http or https
	// page, else the middle stays empty.
	VTOUpdateView(bool isForceUpdate, const QString &pageUrl, QWidget *parent = nullptr);
	~VTOUpdateView() override;

	// Runs until a button or a close ends it; hiding (with the main frame)
	// does not end it.
	int exec() override;

	bool isForceUpdate() const { return m_force; }
	QString pageUrl() const { return m_pageUrl; }
	// The release page, null without one.
	QWidget *page() const { return m_page; }

public slots:
	void on_nextUpdateBtn_clicked();
	void on_nowUpdateBtn_clicked();
	// Follows the main frame: hidden with it, shown again with it.
	void isShowMainView(bool isShow);
	// A newer notice while open: its page replaces the shown one.
	void updateBrowserUrl(const QString &url);

protected:
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	struct Form;

	void closePage();
	void hideWithFrame();

	std::unique_ptr<Form> ui;
	bool m_force = false;
	QString m_pageUrl;
	QPointer<QWidget> m_page;
	QPointer<QEventLoop> m_loop;
	bool m_followingFrame = false;
};

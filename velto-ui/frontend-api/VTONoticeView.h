#pragma once
// The modal dialog that shows one notice of the back end: its title, its
// body page, and a learn-more button for its link when that is a web page.

#include <libwidgetkit/VTODialogView.h>

#include <QPointer>
#include <QString>

#include <memory>

class VTONoticeView : public VTODialogView {
	Q_OBJECT

public:
	// content: the body page's address; detailLink: the learn-more link,
	// offered only when it is an http or https page.
	VTONoticeView(const QString &content, const QString &title, const QString &detailLink,
		      QWidget *parent = nullptr);
	~VTONoticeView() override;

	QString pageUrl() const { return m_pageUrl; }
	QString link() const { return m_link; }
	QString title() const { return m_title; }
	// The body page, null without an address.
	QWidget *page() const { return m_page; }

public slots:
	void on_confirmButton_clicked();
	void on_learnMoreButton_clicked();

private:
	struct Form;

	std::unique_ptr<Form> ui;
	QString m_pageUrl;
	QString m_link;
	QString m_title;
	QPointer<QWidget> m_page;
};

#pragma once
// The dialog in which a new user accepts the terms of use and the privacy
// policy (three boxes gate the agree button). For the workspace platform a
// second page with that platform's own terms follows. exec() answers 1 when
// the user agreed, 0 otherwise; the dialog itself sends nothing.

#include <libwidgetkit/VTODialogView.h>

#include <QString>

#include <memory>

class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QTextBrowser;
class QToolButton;
class QVBoxLayout;
class QLabel;
class VTOCheckBox;

class VTOTermsOfAgreeView : public VTODialogView {
	Q_OBJECT

public:
	explicit VTOTermsOfAgreeView(QWidget *parent = nullptr);
	~VTOTermsOfAgreeView() override;

	// Builds and fills the dialog; once, before exec(). serviceKind
	// "wumpaspace" adds the workspace page.
	void initView(const QString &serviceKind);

	bool isWorkspacePageShown() const { return m_workspacePageShown; }
	QString pageLocale() const { return m_pageLocale; }
	QString privacyUrl() const { return m_privacyUrl; }
	QString agreementHtml() const { return m_agreementHtml; }
	QString privacyHtml() const { return m_privacyHtml; }

	// Every "1pt" of the page becomes "12pt".
	static QString fixFontSize(QString html);

private slots:
	void agreeButtonStateChanged(bool isChecked);
	void onAgreeButtonClicked();
	void onBackButtonClicked();
	void openOtherLink();

protected:
	void showEvent(QShowEvent *event) override;

private:
	struct Form;

	void loadStandardPages(const QString &locale);
	void showWorkspacePage();
	void showStandardPage();

	std::unique_ptr<Form> ui;
	QString m_agreementHtml;
	QString m_privacyHtml;
	QString m_serviceKind;
	bool m_workspacePageShown = false;
	QString m_pageLocale;
	QString m_privacyUrl;
};

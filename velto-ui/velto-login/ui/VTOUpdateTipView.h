#pragma once
// The modal tip shown before the login when a newer version exists: the
// release notes as a web page, skip this version, update now. A forced
// update offers only the update.

#include <libwidgetkit/VTODialogView.h>

#include <QPointer>
#include <QString>

#include <memory>

class VTOUpdateTipView : public VTODialogView {
	Q_OBJECT

public:
	explicit VTOUpdateTipView(QWidget *parent = nullptr);
	~VTOUpdateTipView() override;

	void setUpdateInfo(bool forced, const QString &releaseNotesUrl, const QString &version);
	// Over the main window rather than the login window: the buttons only end
	// the dialog, accepted for "update now", and the caller acts on it.
	void setAnswerOnly(bool answerOnly) { m_answerOnly = answerOnly; }

	bool isForced() const { return m_forced; }
	QString version() const { return m_version; }
	QString releaseNotesUrl() const { return m_releaseNotesUrl; }
	// The release-notes page, null without an address.
	QWidget *releaseNotesPage() const { return m_page; }

public slots:
	void on_nextUpdateBtn_clicked();
	void on_nowUpdateBtn_clicked();

private:
	struct Form;

	std::unique_ptr<Form> ui;
	bool m_forced = false;
	bool m_answerOnly = false;
	QString m_version;
	QString m_releaseNotesUrl;
	QPointer<QWidget> m_page;
};

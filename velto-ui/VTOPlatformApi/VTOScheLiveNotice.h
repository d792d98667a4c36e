#pragma once
// The notice that a scheduled broadcast is about to start: its title
// (elided to the label's width) and its start time.

#include <libwidgetkit/VTODialogView.h>

#include <QString>

#include <memory>

namespace Ui {
class VTOScheLiveNotice;
}

class VTOPlatformBase;

class VTOScheLiveNotice : public VTODialogView {
	Q_OBJECT

public:
	// The platform is not used; the callers pass theirs.
	VTOScheLiveNotice(VTOPlatformBase *platform, const QString &title, const QString &startTime,
			  QWidget *parent = nullptr);
	~VTOScheLiveNotice() override;

	QString fullTitle() const { return m_title; }

private slots:
	void on_okButton_clicked();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	std::unique_ptr<Ui::VTOScheLiveNotice> ui;
	QString m_message;
	QString m_title;
};

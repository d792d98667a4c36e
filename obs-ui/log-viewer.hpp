#pragma once
// The current log as read when the window opened, one record a line.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

namespace Ui {
class OBSLogViewer;
}

class OBSLogViewer : public QDialog {
	Q_OBJECT

public:
	explicit OBSLogViewer(QWidget *parent = nullptr);
	~OBSLogViewer() override;

	// The file shown, empty when its path cannot be built.
	static QString logFilePath();

public slots:
	// One line at the end; level 100 is an error, 200 a warning.
	void AddLine(int type, const QString &text);

private slots:
	void on_openButton_clicked();
	void on_showStartup_clicked(bool checked);

private:
	void loadLog();

	std::unique_ptr<Ui::OBSLogViewer> ui;
};

// The viewer open at the moment; null when none is.
extern QPointer<OBSLogViewer> obsLogViewer;

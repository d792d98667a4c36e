#pragma once
// Where an uploaded log can be found: copy the address or open the analyzer
// on it.

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class OBSLogReply;
}

class OBSLogReply : public QDialog {
	Q_OBJECT

public:
	OBSLogReply(QWidget *parent, const QString &url, bool crash);
	~OBSLogReply() override;

	// The analyzer page for that address.
	static QUrl analyzerUrl(const QString &logUrl);

private slots:
	void on_copyURL_clicked();
	void on_analyzeURL_clicked();

private:
	std::unique_ptr<Ui::OBSLogReply> ui;
};

/*
 * Declares the menu and the parts it is made of. The two lists report upwards by signals alone and
 * know nothing of the menu, which joins their clicks into one signal. The caller supplies the
 * width, through ShowAt or SetContentWidth, and the height is then derived from the rows and
 * words.
 */
#pragma once
// The pop-up under the Giphy search field: the user's last search words
// (at most 7, newest on top, each with a delete button) above a fixed set
// of recommended words. It keeps the words only in its rows; the picker
// stores them.

#include <QFrame>
#include <QList>
#include <QStringList>

class FlowLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class HistorySearchItem : public QFrame {
	Q_OBJECT

public:
	explicit HistorySearchItem(QWidget *parent = nullptr);
	void SetContent(const QString &word);
	QString Content() const { return content; }
	QPushButton *WordButton() const { return wordButton; }
	QPushButton *DeleteButton() const { return deleteButton; }

signals:
	void Clicked(const QString &content);
	void Deleted(HistorySearchItem *item);

protected:
	void resizeEvent(QResizeEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void UpdateText();

	// The full word; the button may show it elided, so rows are compared and reported by this one.
	QString content;
	QPushButton *wordButton = nullptr;
	QPushButton *deleteButton = nullptr;
};

class HistorySearchList : public QFrame {
	Q_OBJECT

public:
	// Enforced in AddItem, the only place that creates rows.
	static constexpr int k_max_rows = 7;

	explicit HistorySearchList(QWidget *parent = nullptr);
	void AddItem(const QString &word);
	bool RaiseExisting(const QString &word);
	int Count() const;
	HistorySearchItem *Row(int index) const;

signals:
	void Clicked(const QString &content);
	void UpdateContentHeight();
	// Follows UpdateContentHeight, when the row has left the layout but still exists.
	void ItemDelete(const QString &word);

public slots:
	void OnItemDeleted(HistorySearchItem *item);

private:
	// The only record of the rows: index 0 is the word added or raised last, and Count() and Row()
	// read straight from it.
	QVBoxLayout *layout = nullptr;
};

class RecommendSearchList : public QFrame {
	Q_OBJECT

public:
	explicit RecommendSearchList(QWidget *parent = nullptr);
	void SetRecommendWords(const QStringList &words);
	const QList<QPushButton *> &Buttons() const { return buttons; }

signals:
	void UpdateContentHeight();
	void RecommendItemClicked(const QString &word);

private:
	QLabel *title = nullptr;
	FlowLayout *flow = nullptr;
	QList<QPushButton *> buttons;
};

class VTOSearchPopupMenu : public QFrame {
	Q_OBJECT

public:
	explicit VTOSearchPopupMenu(QWidget *parent = nullptr);

	void AddHistoryItem(const QString &word);
	void SetContentWidth(int width);
	int ContentWidth() const { return contentWidth; }
	void ShowAt(const QPoint &point, int width);

	HistorySearchList *HistoryList() const { return historyList; }
	RecommendSearchList *RecommendList() const { return recommendList; }
	QLabel *Separator() const { return labelSpace; }
	QVBoxLayout *ContentLayout() const { return verticalLayout; }

signals:
	void ItemClicked(const QString &word);
	void ItemDelete(const QString &word);

public slots:
	void UpdateContentHeight();
	void resizeToContent();

private:
	void postResize();

	QVBoxLayout *verticalLayout = nullptr;
	HistorySearchList *historyList = nullptr;
	QLabel *labelSpace = nullptr;
	RecommendSearchList *recommendList = nullptr;
	// Zero until SetContentWidth or ShowAt is called; resizeToContent uses it as it stands.
	int contentWidth = 0;
};

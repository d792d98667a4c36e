#pragma once
// Paints the rows of the background-music play list and turns mouse
// activity over a row into delete-button feedback, tool tips and signals.
// The animation frame is shared by all painters: the dock advances it while
// a song loads or plays.

#include <QFont>
#include <QItemDelegate>
#include <QSvgRenderer>

class VTOBgmItemDelegate : public QItemDelegate {
	Q_OBJECT

public:
	VTOBgmItemDelegate(QWidget *view, const QFont &font, QObject *parent = nullptr);

	void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
	QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
	QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
			      const QModelIndex &index) const override;
	bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
			 const QModelIndex &index) override;

	static void SetFrameCount(int count);
	static void SetFrame(int frame);
	static void AdvanceFrame();
	static int Frame() { return animationFrame; }

	// The delete button of a row.
	static QRect DeleteRect(const QRect &row);
	// Room for the title and for the producer of a row of that width.
	static int TitleWidth(int rowWidth, bool hovered, bool localFile);
	static int ProducerWidth(int rowWidth, bool hovered, int durationAdvance);

	static constexpr int RowHeight = 70;

signals:
	void delBtnClicked(const QModelIndex &index);
	void doubleClicked(const QModelIndex &index);

private:
	void paintBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
			     bool hovered) const;
	void repaintRow(const QModelIndex &index) const;

	QSvgRenderer *iconRenderer;
	QSvgRenderer *deleteRenderer;
	QSvgRenderer *freeRenderer;
	QSvgRenderer *dotRenderer;
	QWidget *view;
	int deleteState = 0;
	bool deleteHovered = false;

	static int animationFrame;
	static int animationFrameCount;
	static QFont titleFont;
	static QFont producerFont;
};

#pragma once
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QTreeView>
#include <cstdint>
#include <vector>

namespace listcontrol {
class Model;
class Delegate;
}  // namespace listcontrol

// Images of rows or header items, addressed by their index.
using ImageList = QList<QPixmap>;
// Cuts a horizontal strip of images of the given width into an image list; pixels of the mask
// colour become transparent.
ImageList imageListFromStrip(const QPixmap& strip, int imageWidth, const QColor& mask);

// A row or cell description: which fields the mask names are read or written.
struct ListItem {
  uint32_t mask = 0;
  int item = 0;
  int subItem = 0;
  uint32_t state = 0;
  uint32_t stateMask = 0;
  QString text;
  int image = -1;
  quintptr param = 0;
};

// A column description.
struct ListColumn {
  uint32_t mask = 0;
  int format = 0;
  int width = 0;
  QString text;
  int image = -1;
};

// The list control the main program's tables are built on: a report view (one row per item, one
// column per sub-item) with the operations, indexes and results of the platform's list control that
// the program relies on. Rows are addressed by index; each row carries texts, images, an item-data
// value, a check mark and its selection and focus states. Coordinates of hit tests and rectangles
// are those of the viewport (the rows' area below the header).
class ListControl : public QTreeView {
  Q_OBJECT

 public:
  // List styles.
  static constexpr uint32_t LVS_REPORT = 0x0001, LVS_TYPEMASK = 0x0003, LVS_SINGLESEL = 0x0004,
                            LVS_SHOWSELALWAYS = 0x0008, LVS_EDITLABELS = 0x0200, LVS_NOSCROLL = 0x2000,
                            LVS_NOCOLUMNHEADER = 0x4000, LVS_NOSORTHEADER = 0x8000;
  static constexpr uint32_t WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_VSCROLL = 0x00200000,
                            WS_HSCROLL = 0x00100000;
  // Extended list styles.
  static constexpr uint32_t LVS_EX_GRIDLINES = 0x01, LVS_EX_SUBITEMIMAGES = 0x02, LVS_EX_CHECKBOXES = 0x04,
                            LVS_EX_FULLROWSELECT = 0x20;
  // Item states, item and column masks, column formats.
  static constexpr uint32_t LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2, LVIS_DROPHILITED = 0x8,
                            LVIS_STATEIMAGEMASK = 0xF000;
  static constexpr uint32_t LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8;
  static constexpr uint32_t LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_IMAGE = 0x10;
  static constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2, LVCFMT_JUSTIFYMASK = 3;
  static constexpr int HDF_IMAGE = 0x0800, HDF_BITMAP_ON_RIGHT = 0x1000, HDF_OWNERDRAW = 0x8000;
  // Hit-test results.
  static constexpr uint32_t LVHT_NOWHERE = 0x1, LVHT_ONITEMICON = 0x2, LVHT_ONITEMLABEL = 0x4,
                            LVHT_ONITEMSTATEICON = 0x8;
  // Searches of GetNextItem.
  static constexpr uint32_t LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2;
  // The mouse messages a button handler reports.
  static constexpr int WM_LBUTTONDOWN = 0x201, WM_LBUTTONDBLCLK = 0x203, WM_RBUTTONDOWN = 0x204,
                       WM_RBUTTONDBLCLK = 0x206, WM_MBUTTONDOWN = 0x207, WM_MBUTTONDBLCLK = 0x209;

  explicit ListControl(QWidget* parent = nullptr);
  ~ListControl() override;

  int GetDlgCtrlID() const;

  uint32_t GetStyle() const { return m_style; }
  void ModifyStyle(uint32_t remove, uint32_t add);
  uint32_t GetExtendedStyle() const { return m_exStyle; }
  uint32_t SetExtendedStyle(uint32_t exStyle);

  // Columns. A column index beyond the last appends; a negative one fails (-1).
  int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  int InsertColumn(int column, const ListColumn& description);
  bool DeleteColumn(int column);
  int GetColumnCount() const;
  int GetColumnWidth(int column) const;
  bool SetColumnWidth(int column, int width);
  bool GetColumn(int column, ListColumn& description) const;
  bool SetColumn(int column, const ListColumn& description);
  ImageList SetHeaderImageList(const ImageList& images);
  const ImageList& GetHeaderImageList() const { return m_headerImages; }
  // The view's header stays configured as a list header (fixed order, widths kept as set).
  void installHeader(QHeaderView* header);

  // Rows. An index beyond the last appends; a negative one fails (-1).
  int InsertItem(int row, const QString& text, int image = -1);
  int InsertItem(const ListItem& item);
  bool DeleteItem(int row);
  bool DeleteAllItems();
  int GetItemCount() const;
  QString GetItemText(int row, int column) const;
  bool SetItemText(int row, int column, const QString& text);
  quintptr GetItemData(int row) const;
  bool SetItemData(int row, quintptr data);
  int GetItemImage(int row, int column) const;
  bool SetItemImage(int row, int column, int image);
  bool GetItem(ListItem& item) const;
  bool SetItem(const ListItem& item);
  uint32_t GetItemState(int row, uint32_t mask) const;
  // Row -1 sets the states of every row.
  bool SetItemState(int row, uint32_t state, uint32_t mask);
  bool GetCheck(int row) const;
  bool SetCheck(int row, bool checked = true);
  // The first row after start (-1: from the first row) that has the searched states.
  int GetNextItem(int start, uint32_t flags) const;
  int GetSelectedCount() const;
  ImageList SetImageList(const ImageList& images);
  const ImageList& GetImageList() const { return m_images; }

  // Geometry, in viewport coordinates.
  int HitTest(const QPoint& point, uint32_t* flags = nullptr) const;
  int SubItemHitTest(const QPoint& point, int* column, uint32_t* flags = nullptr) const;
  QRect GetItemRect(int row) const;
  QRect GetSubItemRect(int row, int column) const;
  QRect GetCheckBoxRect(int row) const;
  bool EnsureVisible(int row);
  int GetTopIndex() const;
  void ScrollLines(int lines);

  // Puts the rows first, first + 1, ... in the order given by their present indexes in `order`;
  // every row keeps its texts, images, data, check mark, selection and focus.
  void ApplyRowOrder(int first, const std::vector<int>& order);

 protected:
  // Colours of a cell; an invalid colour leaves the palette's.
  virtual QColor cellTextColor(int row, int column) const;
  virtual QColor cellBackgroundColor(int row, int column) const;

  // One of the six mouse-button messages. The default selects as the list does and toggles a check
  // box clicked with the left button.
  virtual void OnMouseButton(int message, QMouseEvent* event);
  void defaultMouseButton(int message, QMouseEvent* event);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  bool validRow(int row) const { return row >= 0 && row < GetItemCount(); }
  bool validColumn(int column) const { return column >= 0 && column < GetColumnCount(); }

 private:
  friend class listcontrol::Model;
  QStyleOptionViewItem cellOption(const QModelIndex& index) const;
  void applyStyle();

  listcontrol::Model* m_model;
  listcontrol::Delegate* m_delegate;
  uint32_t m_style = WS_CHILD | WS_VISIBLE | LVS_REPORT;
  uint32_t m_exStyle = 0;
  ImageList m_images;
  ImageList m_headerImages;
  bool m_inDefaultMouse = false;
};

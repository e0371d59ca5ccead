#include "cmd/tvk/list_pane.h"

#include <optional>
#include <utility>

#include "cmd/tvk/list_content.h"

namespace tvk {
namespace {

constexpr tui::Style kSelectedRow =
    tui::Style{}.Foreground(tui::Color::Palette(0)).Background(tui::Color::Rgb(0xD3, 0xD3, 0xD3));

}  // namespace

ListPane::ListPane(tovik::Side side, const char* title)
    : side_(side), owned_(std::make_unique<tui::TableView>()), table_(owned_.get()) {
  table_->SetSelectable(true, false);
  table_->SetSelectedStyle(kSelectedRow);
  table_->SetBorder(true);
  table_->SetFocusBorder(true);
  table_->SetTitle(title);
  table_->SetTitleAlign(tui::Align::Left);
}

void ListPane::Show(const tasks::TodoTaskList& list, const tasks::Date* today,
                    const tovik::LinkMap* planned) {
  auto content = std::make_unique<ListContent>(list, today, planned);
  shown_ = content.get();
  table_->SetContent(std::move(content));
}

tasks::TodoTaskPtr ListPane::SelectedTask(const tasks::TodoTaskList& list) const {
  const int row = SelectedRow();
  if (row < 0 || size_t(row) >= list.size()) return nullptr;
  return list[size_t(row)];
}

std::optional<int64_t> ListPane::ShownSelectedID() const {
  const int row = SelectedRow();
  if (!shown_ || row < 0 || size_t(row) >= shown_->data.size()) return std::nullopt;
  return shown_->data[size_t(row)]->ID;
}

void ListPane::Select(int row) {
  table_->Select(row, table_->GetSelection().column);
}

void ListPane::SelectTask(const tasks::TodoTaskList& list, int64_t id) {
  const int64_t row = list.IndexOf(id);
  if (row >= 0) Select(int(row));
}

void ListPane::OnSelect(std::function<void(int row)> handler) {
  table_->SetSelectionChangedFunc(
      [handler = std::move(handler)](int row, int /*column*/) { handler(row); });
}

}  // namespace tvk

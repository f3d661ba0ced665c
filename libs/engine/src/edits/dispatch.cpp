#include "engine/dispatch.hpp"

#include <fmt/format.h>
#include <openssl/rand.h>

#include <annot/comment_text.hpp>
#include <annot/creation.hpp>
#include <annot/deletion.hpp>
#include <annot/edit_frame.hpp>
#include <annot/erase_ink.hpp>
#include <annot/fill_and_details.hpp>
#include <annot/move_and_reshape.hpp>
#include <annot/replace_text.hpp>
#include <annot/replies.hpp>
#include <annot/resize.hpp>
#include <annot/restyle.hpp>
#include <crypt/encryption_options.hpp>
#include <crypt/security_handler.hpp>
#include <edit/page_item_stream.hpp>
#include <forms/delete_field.hpp>
#include <forms/form_model.hpp>
#include <forms/page_tab_order.hpp>
#include <forms/script_host.hpp>
#include <forms/value_writer.hpp>
#include <organize/boxes.hpp>
#include <organize/delete_pages.hpp>
#include <organize/document_info.hpp>
#include <organize/initial_view.hpp>
#include <organize/insert_from_file.hpp>
#include <organize/outline.hpp>
#include <organize/page_copies.hpp>
#include <organize/page_labels.hpp>
#include <organize/page_operations.hpp>
#include <organize/page_tree.hpp>
#include <organize/transitions.hpp>
#include <redact/apply.hpp>
#include <redact/marks.hpp>
#include <xfa/conversion.hpp>

#include "engine/load_for_use.hpp"
#include "engine/protection.hpp"

namespace quill::engine {

namespace {

constexpr int max_batch_depth = 256;

Error unavailable(std::string_view feature) { return Error::other(fmt::format("{} is not available", feature)); }

// The feature whose library performs the operation, for the families not
// part of this build.
std::string_view missing_feature(std::size_t index) {
  if (index <= 10 || index == 17) return "page organisation";
  if (index == 16) return "bookmarks from the structure tree";
  if (index <= 19) return "measurement";
  if (index <= 36) return "comment editing";
  if ((index >= 37 && index <= 44) || (index >= 53 && index <= 54) || index == 57 || index == 65 || index == 66)
    return "form field editing";
  if (index >= 46 && index <= 52) return "accessibility tagging";
  if (index == 55) return "PDF/A conversion";
  if (index == 58) return "form scripts";
  if (index >= 59 && index <= 75) return "page content editing";
  if (index == 84) return "removing hidden information";
  if (index == 85) return "sanitising";
  if (index >= 78 && index <= 82) return "link editing";
  if (index == 83) return "data import";
  if (index == 86) return "XFA form conversion";
  return "flattening";
}

crypt::Algorithm algorithm_of(std::uint8_t level) {
  switch (level) {
    case 0:
      return crypt::Algorithm::Rc4_40;
    case 1:
      return crypt::Algorithm::Rc4_128;
    case 2:
      return crypt::Algorithm::Aes128;
    default:
      return crypt::Algorithm::Aes256;
  }
}

std::expected<void, Error> protect(cos::Document& document, const op::ProtectWithPassword& o, EditContext& context) {
  if (auto checked = check_protection_settings(o.open_password, o.permissions_password, o.settings); !checked)
    return checked;
  auto seed = random_key_bytes();
  if (!seed) return std::unexpected(seed.error());
  auto hidden = random_key_bytes();
  if (!hidden) return std::unexpected(hidden.error());

  crypt::EncryptionOptions options;
  options.seed = *seed;
  options.user_password = o.open_password.value_or("");
  // Nobody knows a generated permissions password, so nobody gets owner
  // rights from the open password.
  options.owner_password =
      o.permissions_password ? *o.permissions_password : fmt::format("{:02x}", fmt::join(*hidden, ""));
  options.permissions = static_cast<std::uint32_t>(permission_bits(o.settings, o.permissions_password.has_value()));
  options.algorithm = algorithm_of(o.settings.level);
  options.encrypt_metadata = o.settings.option == 0;
  if (options.algorithm == crypt::Algorithm::Rc4_40 || options.algorithm == crypt::Algorithm::Rc4_128)
    context.outputs.warnings.push_back(
        "this compatibility level encrypts with RC4, which is weak; AES-256 protects the document far better");
  document.set_encryption(options);
  return {};
}

std::expected<void, Error> remove_security(cos::Document& document) {
  if (!document.security[document.security_changed != 0 ? 1 : 0])
    return std::unexpected(Error::Pdf{"the document isn't protected"});
  document.remove_encryption();
  return {};
}

template <class T>
std::expected<void, Error> organized(const organize::Result<T>& result) {
  if (!result) return std::unexpected(Error::Organize{result.error()});
  return {};
}

template <class T>
std::expected<void, Error> outlined(const organize::OutlineResult<T>& result) {
  if (!result) return std::unexpected(Error::Outline{result.error()});
  return {};
}

std::expected<void, Error> replace_pages(cos::Document& document, const op::ReplacePages& o) {
  auto source = open_for_use(o.source_name, o.source.bytes, o.source.password);
  if (!source) return std::unexpected(source.error());
  return organized(organize::replace_pages(document, o.pages, *source, o.source_pages));
}

// The inserted block brings the source's outline under one bookmark and is
// de-duplicated against the document; a non-zero option keeps clashing
// field names as they are.
std::expected<void, Error> insert_pages_from(cos::Document& document, const op::InsertPagesFrom& o,
                                             EditContext& context) {
  auto source = open_for_use(o.source_name, o.source.bytes, o.source.password);
  if (!source) return std::unexpected(source.error());
  Pages pages;
  if (o.source_pages) {
    pages = *o.source_pages;
  } else {
    auto count = organize::page_count(*source);
    if (!count) return std::unexpected(Error::Organize{count.error()});
    for (std::uint64_t i = 0; i < *count; ++i) pages.push_back(i);
  }
  auto imported = organize::insert_pages_from_file(document, *source, o.source_name, pages, o.at, o.option != 0);
  if (!imported) return std::unexpected(Error::Organize{imported.error()});
  context.renamed_fields = std::move(imported->field_renames);
  return {};
}

// The page organisation and bookmark families; nothing when the operation is
// of another family.
std::optional<std::expected<void, Error>> dispatch_pages(cos::Document& document, const EditOp& edit,
                                                         EditContext& context) {
  using namespace op;
  if (const auto* o = edit.get<ReplacePages>()) return replace_pages(document, *o);
  if (const auto* o = edit.get<InsertPagesFrom>()) return insert_pages_from(document, *o, context);
  if (const auto* o = edit.get<RotatePages>()) return organized(organize::rotate_pages(document, o->pages, o->degrees));
  if (const auto* o = edit.get<DeletePages>()) return organized(organize::delete_pages(document, o->pages));
  if (const auto* o = edit.get<MovePages>()) return organized(organize::move_pages(document, o->pages, o->to));
  if (const auto* o = edit.get<ReversePages>()) return organized(organize::reverse_pages(document, o->pages));
  if (const auto* o = edit.get<InsertBlankPage>())
    return organized(organize::insert_blank_page(document, o->at, o->width, o->height));
  if (const auto* o = edit.get<DuplicatePages>())
    return organized(organize::duplicate_pages(document, o->pages, o->insert_at));
  if (const auto* o = edit.get<SetMetadata>())
    return organized(organize::set_document_property(document, o->key, o->value));
  if (const auto* o = edit.get<SetInitialView>()) return organized(organize::set_initial_view(document, o->view));
  if (const auto* o = edit.get<RemoveStandardIdentification>())
    return organized(organize::remove_identification(
        document, o->pdfx ? organize::ConformanceStandard::PdfX : organize::ConformanceStandard::PdfA));
  if (const auto* o = edit.get<SetPageBoxes>()) {
    if (o->box_kind > static_cast<std::uint8_t>(organize::PageBox::ArtBox))
      return std::unexpected(Error::Organize{organize::Error::invalid_input("unknown page box")});
    return organized(
        organize::set_page_boxes(document, o->pages, static_cast<organize::PageBox>(o->box_kind), o->geometry));
  }
  if (const auto* o = edit.get<SetPageTransitions>())
    return organized(organize::set_page_transitions(document, o->pages, o->transition));
  if (const auto* o = edit.get<AddBookmark>())
    return outlined(organize::add_bookmark(document, o->parent, o->position, o->title, o->page, o->left, o->top));
  if (const auto* o = edit.get<RenameBookmark>())
    return outlined(organize::rename_bookmark(document, o->path, o->title));
  if (const auto* o = edit.get<DeleteBookmark>()) return outlined(organize::delete_bookmark(document, o->path));
  if (const auto* o = edit.get<MoveBookmark>())
    return outlined(organize::move_bookmark(document, o->path, o->new_parent, o->position));
  if (const auto* o = edit.get<SetBookmarkDestination>())
    return outlined(organize::set_bookmark_destination(document, o->path, o->page));
  if (const auto* o = edit.get<NumberPages>()) {
    if (o->style > static_cast<std::uint8_t>(organize::PageLabelStyle::NoNumber))
      return std::unexpected(Error::Organize{organize::Error::invalid_input("unknown page numbering style")});
    return organized(organize::number_pages(document, o->first_page, o->last_page,
                                            static_cast<organize::PageLabelStyle>(o->style), o->prefix, o->start));
  }
  return std::nullopt;
}

template <class T>
std::expected<void, Error> annotated(const std::expected<T, annot::AnnotError>& result) {
  if (!result) return std::unexpected(Error::Annot{result.error()});
  return {};
}

// A fresh comment stamp as the annotation library takes it.
annot::EditMeta fresh_meta(EditContext& context) {
  CommentStamp stamp = comment_stamp(context);
  return annot::EditMeta{std::move(stamp.name), std::move(stamp.modification_date)};
}

// The comment operations of the annotation library; nothing for the others.
std::optional<std::expected<void, Error>> dispatch_comments(cos::Document& document, const EditOp& edit,
                                                            EditContext& context) {
  using namespace op;
  if (const auto* o = edit.get<AddComment>())
    return annotated(annot::add_comment(document, o->spec, fresh_meta(context)));
  if (const auto* o = edit.get<ReplyToComment>())
    return annotated(
        annot::add_reply(document, o->page, o->index, o->text, o->author, fresh_meta(context), std::nullopt));
  if (const auto* o = edit.get<SetReviewStatus>()) {
    if (o->status > static_cast<std::uint8_t>(annot::ReviewStatus::Completed))
      return std::unexpected(Error::Annot{annot::AnnotError::invalid("unknown review status")});
    return annotated(annot::set_review_status(document, o->page, o->index, static_cast<annot::ReviewStatus>(o->status),
                                              o->author, fresh_meta(context)));
  }
  if (const auto* o = edit.get<SetCheckmark>())
    return annotated(annot::set_marked(document, o->page, o->index, o->marked, o->author, fresh_meta(context)));
  if (const auto* o = edit.get<MoveComment>())
    return annotated(annot::move_comment(document, o->page, o->index, o->dx, o->dy, fresh_meta(context)));
  if (const auto* o = edit.get<ReshapeComment>()) {
    std::vector<annot::Point> points;
    points.reserve(o->points.size());
    for (const Point& p : o->points) points.push_back(annot::Point{p[0], p[1]});
    return annotated(annot::reshape_comment(document, o->page, o->index, points, fresh_meta(context)));
  }
  if (const auto* o = edit.get<EditComment>())
    return annotated(annot::set_comment_text(document, o->page, o->index, o->text, fresh_meta(context)));
  if (const auto* o = edit.get<SetCommentFontSize>())
    return annotated(annot::set_font_size(document, o->page, o->index, o->size, fresh_meta(context)));
  if (const auto* o = edit.get<EraseInk>()) {
    std::vector<annot::Point> path;
    path.reserve(o->path.size());
    for (const Point& p : o->path) path.push_back(annot::Point{p[0], p[1]});
    return annotated(annot::erase_ink(document, o->page, o->index, path, o->radius, fresh_meta(context)));
  }
  if (const auto* o = edit.get<ReplaceText>()) {
    // One stamp for each of the two comments, taken in order.
    const annot::EditMeta strikeout = fresh_meta(context);
    const annot::EditMeta caret = fresh_meta(context);
    return annotated(
        annot::replace_text(document, o->page, o->quads, o->replacement, "", o->strikeout, o->caret, strikeout, caret));
  }
  if (const auto* o = edit.get<ResizeComment>())
    return annotated(annot::resize_comment(document, o->page, o->index, o->rect, fresh_meta(context)));
  if (const auto* o = edit.get<SetCommentStyle>())
    return annotated(annot::restyle_comment(document, o->page, o->index, o->style, fresh_meta(context)));
  if (const auto* o = edit.get<SetCommentFill>()) {
    std::optional<annot::Rgb> fill;
    if (o->fill) fill = annot::Rgb{(*o->fill)[0] / 255.0, (*o->fill)[1] / 255.0, (*o->fill)[2] / 255.0};
    return annotated(annot::set_fill_colour(document, o->page, o->index, fill, fresh_meta(context)));
  }
  if (const auto* o = edit.get<SetCommentDetails>())
    return annotated(
        annot::set_comment_details(document, o->page, o->index, o->author, o->subject, o->icon, fresh_meta(context)));
  if (const auto* o = edit.get<DeleteComment>()) return annotated(annot::delete_comment(document, o->page, o->index));
  if (const auto* o = edit.get<LockComment>())
    return annotated(annot::set_locked(document, o->page, o->index, o->locked));
  return std::nullopt;
}

// No script runs while the engine fills a field; the form library only
// hands the context on to the host.
class NoScripts final : public forms::ScriptContext {};

// One field's value, found by its full name in a model of the working copy.
std::expected<void, Error> fill_field(cos::Document& document, const op::FillField& o) {
  const forms::FormModel model = forms::build_form_model(document);
  if (model.fields.empty()) return std::unexpected(Error::Forms{forms::Error{forms::Error::NoFormFields{}}});
  const forms::FormField* field = forms::find_field(model, o.name);
  if (!field) return std::unexpected(Error::Forms{forms::Error::no_such_field(o.name)});
  if ((field->flags & forms::field_flags::read_only) != 0)
    return std::unexpected(Error::Forms{forms::Error::read_only(o.name)});
  NoScripts context;
  forms::NoScriptHost host;
  if (auto written = forms::write_field_value(document, *field, o.value, context, host); !written)
    return std::unexpected(Error::Forms{written.error()});
  return {};
}

template <class T>
std::expected<void, Error> redacted(const std::expected<T, redact::RedactError>& result) {
  if (!result) return std::unexpected(Error::Redact{result.error().message()});
  return {};
}

// Applying and removing redaction marks. The streams that applying adds to
// draw the overlays go into the context, so that the check after the edit
// reads the page without them.
std::optional<std::expected<void, Error>> dispatch_redaction(cos::Document& document, const EditOp& edit,
                                                             EditContext& context) {
  if (const auto* o = edit.get<op::ApplyRedactions>()) {
    std::vector<std::size_t> pages;
    if (o->pages) pages.assign(o->pages->begin(), o->pages->end());
    auto report = redact::apply_redactions(
        document, o->pages ? std::optional<std::span<const std::size_t>>(pages) : std::nullopt);
    if (!report) return redacted(report);
    context.removed_objects.clear();
    for (const cos::ObjectId& id : report->overlay_streams)
      context.removed_objects.emplace_back(id.number, id.generation);
    return std::expected<void, Error>{};
  }
  if (edit.get<op::RemoveRedactionMarks>()) return redacted(redact::remove_marks(document, std::nullopt));
  return std::nullopt;
}

// The invisible words of a recognised page, added on top of its content as
// one page item, tagged OCR so that they can be found again.
std::expected<void, Error> add_text_layer(cos::Document& document, const op::AddTextLayer& o) {
  auto added = edit::add_page_item_stream(document, o.page, "OCR", ocr::text_layer(o.words));
  if (!added) return std::unexpected(Error::Edit{added.error().message()});
  return {};
}

// A form whose XFA only repeats fields the document already has: the XFA
// goes, the ordinary form stays. A dynamic form was never laid out into
// fields here, so there is nothing to keep.
std::expected<void, Error> convert_to_static_form(cos::Document& document) {
  const xfa::XfaState state = xfa::detect_xfa_state(document);
  if (state == xfa::XfaState::None) return std::unexpected(Error::other("this document is not an XFA form"));
  if (state == xfa::XfaState::Dynamic || forms::build_form_model(document).fields.empty())
    return std::unexpected(Error::other("this dynamic XFA form was not laid out, so there is no static form to keep"));
  if (auto converted = xfa::convert_document(document); !converted)
    return std::unexpected(Error::write_failed(converted.error().message()));
  return {};
}

std::expected<void, Error> dispatch_at(cos::Document& document, const EditOp& edit, EditContext& context, int depth) {
  if (auto done = dispatch_pages(document, edit, context)) return *done;
  if (auto done = dispatch_comments(document, edit, context)) return *done;
  if (auto done = dispatch_redaction(document, edit, context)) return *done;
  if (const auto* o = edit.get<op::FillField>()) return fill_field(document, *o);
  if (const auto* o = edit.get<op::DeleteField>()) {
    if (auto deleted = forms::delete_field(document, o->name); !deleted)
      return std::unexpected(Error::Forms{deleted.error()});
    return {};
  }
  if (const auto* o = edit.get<op::AddTextLayer>()) return add_text_layer(document, *o);
  if (edit.get<op::ConvertToStaticForm>()) return convert_to_static_form(document);
  if (const auto* o = edit.get<op::SetPageTabOrder>()) {
    if (auto set = forms::set_page_tab_order(document, o->pages, o->order); !set)
      return std::unexpected(Error::Forms{set.error()});
    return {};
  }
  if (const auto* o = edit.get<op::ProtectWithPassword>()) return protect(document, *o, context);
  if (edit.get<op::RemoveSecurity>()) return remove_security(document);
  if (const auto* b = edit.get<op::Batch>()) {
    if (depth >= max_batch_depth) return std::unexpected(Error::other("batches are nested too deeply"));
    for (const EditOp& item : b->ops)
      if (auto done = dispatch_at(document, item, context, depth + 1); !done) return done;
    return {};
  }
  return std::unexpected(unavailable(missing_feature(edit.index())));
}

}  // namespace

std::expected<std::array<std::uint8_t, 32>, Error> random_key_bytes() {
  std::array<std::uint8_t, 32> out{};
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
    return std::unexpected(Error::Pdf{"the system's random source gave no key material"});
  return out;
}

std::expected<void, Error> edit_op_dispatch(cos::Document& document, const EditOp& op, EditContext& context) {
  return dispatch_at(document, op, context, 0);
}

}  // namespace quill::engine

/*
 * Walks a page's content streams through qpdf's parser and tallies the images and painted paths,
 * tracking the transformation matrix so that image boxes come out in page space. Operands arrive
 * before their operator, so they are collected until it comes, used, then dropped. A form XObject
 * gets a nested walker that adds to the same result and spends the same operator budget, but keeps
 * its own matrix stack and path state. Passing a limit throws, which abandons the whole walk
 * without a partial result.
 */
#include "core/documents/readers/pdf_content_walker.h"

#include "base/errors.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFMatrix.hh>

#include <set>
#include <vector>

namespace core::documents::readers {

namespace {

// The page itself is depth 0, so twelve nested forms are walked and a thirteenth is refused.
constexpr int kMaxFormDepth = 12;
// A page of a real document runs well below a million operators; forms drawn many times
// over each other (a "bomb") would run without end.
constexpr long kMaxOperators = 5'000'000;

class GraphicsWalker : public QPDFObjectHandle::ParserCallbacks {
public:
    GraphicsWalker(PageGraphics &graphics, long &operator_budget, QPDFMatrix ctm,
                   QPDFObjectHandle resources, std::set<QPDFObjGen> &open_forms, int depth)
        : graphics_(graphics),
          budget_(operator_budget),
          ctm_(ctm),
          resources_(resources),
          open_forms_(open_forms),
          depth_(depth) {}

    void handleObject(QPDFObjectHandle object, size_t, size_t) override {
        if (object.isInlineImage()) {
            add_image();
        } else if (object.isOperator()) {
            // Shared by reference with nested walkers, so a form drawn 1,000 times pays for its
            // operators 1,000 times.
            if (--budget_ < 0)
                throw base::RuntimeError(QStringLiteral("Pagina PDF troppo complessa da analizzare."));
            handle_operator(object.getOperatorValue());
            // Cleared after unhandled operators too, or their operands would spoil the count
            // checks of the next one.
            operands_.clear();
        } else {
            operands_.push_back(object);
        }
    }
    void handleEOF() override {}

private:
    void handle_operator(const std::string &op) {
        if (op == "q") {
            saved_.push_back(ctm_);
        } else if (op == "Q") {
            // An unmatched Q is ignored; the stack belongs to this walker, so a form cannot pop
            // its caller's matrix.
            if (!saved_.empty()) {
                ctm_ = saved_.back();
                saved_.pop_back();
            }
        } else if (op == "cm") {
            if (operands_.size() == 6 && all_numbers()) {
                // The new matrix applies before the existing one: after a scaling by 2, a shift by
                // 10 moves the origin by 20.
                ctm_.concat(QPDFMatrix(number(0), number(1), number(2), number(3), number(4), number(5)));
            }
        } else if (op == "Do") {
            if (operands_.size() == 1 && operands_[0].isName()) draw_xobject(operands_[0].getName());
        } else if (op == "l" || op == "h") {
            path_lines_ = true;
        } else if (op == "re") {
            path_rects_ = true;
        } else if (op == "c" || op == "v" || op == "y") {
            path_curves_ = true;
        } else if (op == "S" || op == "s" || op == "f" || op == "F" || op == "f*" || op == "B" ||
                   op == "B*" || op == "b" || op == "b*") {
            // Each flag adds 0 or 1, so a path with three lines and one rectangle counts once in
            // each of the two tallies.
            graphics_.lines += path_lines_;
            graphics_.rects += path_rects_;
            graphics_.curves += path_curves_;
            end_path();
        } else if (op == "n") {
            // The path ends unpainted, as after a clip, so it counts for nothing.
            end_path();
        }
    }

    bool all_numbers() {
        for (auto &operand : operands_)
            if (!operand.isNumber()) return false;
        return true;
    }
    double number(size_t index) { return operands_[index].getNumericValue(); }
    void end_path() { path_lines_ = path_rects_ = path_curves_ = false; }

    // Images fill the unit square of the current transformation.
    void add_image() {
        // With the matrix 200 0 0 100 50 60 the box runs from (50, 60) to (250, 160). PDF's y axis
        // points up, so the QRectF's top() is the lower edge on the page.
        const auto box = ctm_.transformRectangle(QPDFObjectHandle::Rectangle(0, 0, 1, 1));
        graphics_.image_boxes.append(QRectF(QPointF(box.llx, box.lly), QPointF(box.urx, box.ury)));
    }

    void draw_xobject(const std::string &name) {
        if (!resources_.isDictionary()) return;
        QPDFObjectHandle xobjects = resources_.getKey("/XObject");
        if (!xobjects.isDictionary()) return;
        QPDFObjectHandle xobject = xobjects.getKey(name);
        if (!xobject.isStream()) return;
        QPDFObjectHandle dict = xobject.getDict();
        QPDFObjectHandle subtype = dict.getKey("/Subtype");
        if (subtype.isName() && subtype.getName() == "/Image") return add_image();
        if (!subtype.isName() || subtype.getName() != "/Form") return;
        // Only forms still being walked are in the set: one that draws itself, directly or through
        // others, is refused, while one drawn twice in a row is fine.
        if (depth_ >= kMaxFormDepth || open_forms_.count(xobject.getObjGen()) != 0)
            throw base::RuntimeError(QStringLiteral("Pagina PDF con moduli annidati troppo in profondità."));
        QPDFObjectHandle matrix = dict.getKey("/Matrix");
        const QPDFMatrix form_ctm = matrix.isMatrix() ? combine(matrix, ctm_) : ctm_;
        QPDFObjectHandle form_resources = dict.getKey("/Resources");
        // A form without its own resources looks names up in those of the content that draws it.
        if (!form_resources.isDictionary()) form_resources = resources_;
        open_forms_.insert(xobject.getObjGen());
        GraphicsWalker inner(graphics_, budget_, form_ctm, form_resources, open_forms_, depth_ + 1);
        QPDFPageObjectHelper(xobject).parseContents(&inner);
        open_forms_.erase(xobject.getObjGen());
    }

    // The form's matrix applies before the current transformation.
    static QPDFMatrix combine(QPDFObjectHandle matrix, const QPDFMatrix &ctm) {
        QPDFMatrix result = ctm;
        result.concat(QPDFMatrix(matrix.getArrayAsMatrix()));
        return result;
    }

    PageGraphics &graphics_;
    long &budget_;
    QPDFMatrix ctm_;
    QPDFObjectHandle resources_;
    std::set<QPDFObjGen> &open_forms_;
    int depth_;
    std::vector<QPDFObjectHandle> operands_;
    std::vector<QPDFMatrix> saved_;
    bool path_lines_ = false;
    bool path_rects_ = false;
    bool path_curves_ = false;
};

}  // namespace

PageGraphics walk_page_graphics(QPDFPageObjectHelper page) {
    PageGraphics graphics;
    long budget = kMaxOperators;
    std::set<QPDFObjGen> open_forms;
    GraphicsWalker walker(graphics, budget, QPDFMatrix(), page.getAttribute("/Resources", false),
                          open_forms, 0);
    try {
        page.parseContents(&walker);
    } catch (const std::exception &error) {
        // The walker's own limit errors pass unchanged; other exceptions, such as qpdf's, become
        // RuntimeError with their message kept.
        if (dynamic_cast<const base::Error *>(&error) != nullptr) throw;
        throw base::RuntimeError(QString::fromUtf8(error.what()));
    }
    return graphics;
}

}  // namespace core::documents::readers

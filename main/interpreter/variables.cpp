// Variables, array elements, declarations and the binding of SUB and FUNCTION arguments.
#include <cstdlib>

#include "interpimpl.h"

using namespace basic;

BasicInterpreter::Impl::VarElement* BasicInterpreter::Impl::dummyElement() {
  if (dummy.name.empty()) dummy.name = "%SYNTAXCHECK%";
  dummy.self.owner = &dummy;
  dummy.self.value = Value{};
  dummy.self.text.clear();
  return &dummy.self;
}

BasicInterpreter::Impl::VarRecord* BasicInterpreter::Impl::findRecord(VarList& list, const std::string& name) {
  for (auto& r : list)
    if (r->name == name) return r.get();
  return nullptr;
}

BasicInterpreter::Impl::VarElement* BasicInterpreter::Impl::globalElement(const std::string& name, int32_t i1,
                                                                          int32_t i2) {
  VarRecord* rec = findRecord(globals, name);
  if (!rec) {
    auto r = std::make_unique<VarRecord>();
    r->name = name;
    r->self.owner = r.get();
    rec = r.get();
    globals.push_back(std::move(r));
  }
  return findOrAddElement(rec, i1, i2);
}

BasicInterpreter::Impl::VarElement* BasicInterpreter::Impl::findOrAddElement(VarRecord* rec, int32_t i1, int32_t i2) {
  if (rec->aliasOf) {
    VarElement* target = rec->aliasOf;
    if (i1 == kNoIndex && i2 == kNoIndex) return target;
    rec = target->owner;
  }
  if (i1 == kNoIndex && i2 == kNoIndex) return &rec->self;
  const int64_t key = (static_cast<int64_t>(i1) << 32) | static_cast<uint32_t>(i2);
  VarElement*& slot = rec->elementAt[key];
  if (slot) return slot;
  auto e = std::make_unique<VarElement>();
  e->i1 = i1;
  e->i2 = i2;
  e->owner = rec;
  slot = e.get();
  rec->elements.push_back(std::move(e));
  return slot;
}

BasicInterpreter::Impl::VarElement* BasicInterpreter::Impl::resolveVariable(Scanner& s, int& type) {
  const int typeIn = type;
  int t = nextToken(s);
  if (t != T_NAME) {
    reportScriptError(&s, 4);
    declMode = 0;
    return dummyElement();
  }
  std::string name = tokenText(s);
  const Scanner nameAt = s;
  skipToken(s);
  bool isString = false;
  if (nextToken(s) == T_DOLLAR) {
    skipToken(s);
    isString = true;
    name += '$';
  }
  if (isString && typeIn == TYPE_NUMERIC) reportScriptError(&s, 5);
  if (!isString && typeIn == TYPE_STRING) reportScriptError(&s, 6);
  type = isString ? TYPE_STRING : TYPE_NUMERIC;
  if (name.size() >= 100) {
    name.resize(99);
    if (isString) name[98] = '$';
  }
  std::string upper = upperCopy(name);
  bool globalsOnly = false;
  if (ProgramLine* fn = findFunction(upper)) {
    if (typeIn == TYPE_ANY || typeIn == TYPE_ERASE) {
      globalsOnly = true;
    } else {
      declMode = 0;
      if (!expectToken(s, T_LPAREN, 11)) return dummyElement();
      std::unique_ptr<VarList> owner;
      VarList* params = bindArguments(s, fn, K_FUNCTION, owner);
      VarList empty;
      runProgramLines(fn->next, params ? params : &empty, &nameAt);
      expectToken(s, T_RPAREN, 12);
      return findVariable(s, upper, kNoIndex, kNoIndex, false, false);
    }
  }
  // An index out of range is a run-time error of the statement (ON ERROR can take it), so the
  // preparation pass does not check it even when the index is written as a number.
  int32_t i1 = kNoIndex, i2 = kNoIndex;
  if (declMode == DECL_USE && nextToken(s) == T_LPAREN) {
    skipToken(s);
    Scanner at = s;
    i1 = integerExpression(s);
    if (std::abs(static_cast<int64_t>(i1)) >= 32765) {
      if (running()) reportScriptError(&at, 105);
      i1 = 0;
    }
    if (nextToken(s) == T_COMMA) {
      skipToken(s);
      at = s;
      i2 = integerExpression(s);
      if (std::abs(static_cast<int64_t>(i2)) >= 32766) {
        if (running()) reportScriptError(&at, 106);
        i2 = 0;
      }
    }
    expectToken(s, T_RPAREN, 12);
  }
  return findVariable(s, upper, i1, i2, typeIn == TYPE_ERASE, globalsOnly);
}

BasicInterpreter::Impl::VarElement* BasicInterpreter::Impl::findVariable(Scanner& s, const std::string& name,
                                                                         int32_t i1, int32_t i2, bool erase,
                                                                         bool globalsOnly) {
  if (g_scriptRunState == 1) {
    VarList* where = nullptr;
    VarRecord* rec = nullptr;
    if (!globalsOnly && locals) {
      rec = findRecord(*locals, name);
      where = locals;
    }
    if (!rec) {
      rec = findRecord(globals, name);
      where = &globals;
    }
    declMode = 0;
    if (rec) {
      if (!erase) return findOrAddElement(rec, i1, i2);
      // The record leaves its list now but is freed only when the main program's statement ends
      // (erasedRecords): a statement or a by-reference parameter may still hold one of its elements.
      for (auto it = where->begin(); it != where->end(); ++it) {
        if (it->get() == rec) {
          erasedRecords.push_back(std::move(*it));
          where->erase(it);
          break;
        }
      }
      return dummyElement();
    }
    if (erase) return dummyElement();
    VarList* target = (globalsOnly || !locals) ? &globals : locals;
    auto r = std::make_unique<VarRecord>();
    r->name = name;
    r->self.owner = r.get();
    rec = r.get();
    target->push_back(std::move(r));
    return findOrAddElement(rec, i1, i2);
  }
  if (g_scriptRunState == 0) checkDeclaration(s, name);
  declMode = 0;
  return dummyElement();
}

void BasicInterpreter::Impl::checkDeclaration(Scanner& s, const std::string& name) {
  int mode = declMode;
  declMode = 0;
  if (mode == DECL_BIND || name.empty() || !((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return;
  if (!s.line) return;
  int file = std::abs(s.line->id) / 1000000;
  if (file < 0 || static_cast<size_t>(file) >= dimFlags.size() || !dimFlags[static_cast<size_t>(file)]) return;
  if (scopes.empty()) scopes.emplace_back();
  bool found = scopes.back().count(name) || globalNames.count(name);
  if (mode >= DECL_DIM && mode <= DECL_GLOBAL) {
    if (found) {
      reportScriptError(&s, 59);
      return;
    }
    if (mode == DECL_GLOBAL)
      globalNames.insert(name);
    else
      scopes.back().insert(name);
  } else if (!found) {
    reportScriptError(&s, 58);
  }
}

BasicInterpreter::Impl::VarList* BasicInterpreter::Impl::bindArguments(Scanner& call, ProgramLine* header, int kind,
                                                                       std::unique_ptr<VarList>& owner) {
  Scanner h;
  if (beginLineScan(h, header) != kind) {
    reportScriptError(&call, 97);
    return nullptr;
  }
  skipToken(h);
  while (nextToken(h) != T_LPAREN && nextToken(h) != T_EOL) skipToken(h);
  if (nextToken(h) != T_LPAREN) {
    reportScriptError(&call, 97);
    return nullptr;
  }
  skipToken(h);
  owner = std::make_unique<VarList>();
  for (;;) {
    int t = nextToken(h);
    if (t == T_RPAREN || t == T_EOL) break;
    bool byRef = false;
    if (t == K_BYVAL || t == K_BYREF) {
      byRef = t == K_BYREF;
      skipToken(h);
    }
    if (nextToken(h) != T_NAME) {
      reportScriptError(&h, 4);
      owner.reset();
      return nullptr;
    }
    std::string pname = tokenText(h);
    skipToken(h);
    bool isString = false;
    if (nextToken(h) == T_DOLLAR) {
      skipToken(h);
      isString = true;
      pname += '$';
    }
    if (pname.size() >= 100) {
      pname.resize(99);
      if (isString) pname[98] = '$';
    }
    pname = upperCopy(pname);
    VarRecord* rec = nullptr;
    if (running()) {
      auto r = std::make_unique<VarRecord>();
      r->name = pname;
      r->self.owner = r.get();
      rec = r.get();
      owner->push_back(std::move(r));
    }
    if (byRef) {
      int ptype = isString ? TYPE_STRING : TYPE_NUMERIC;
      VarElement* target = resolveVariable(call, ptype);
      if (rec && running() && target != &dummy.self) rec->aliasOf = target;
    } else if (isString) {
      std::string v = stringExpression(call);
      if (rec && running()) rec->self.text = v;
    } else {
      Value v = numericExpression(call, 10);
      if (rec && running()) rec->self.value = v;
    }
    if (nextToken(h) == T_COMMA) {
      skipToken(h);
      expectToken(call, T_COMMA, 13);
    }
  }
  return owner.get();
}

void BasicInterpreter::Impl::setNumberValue(VarElement* e, Value v) {
  if (!running() || !e) return;
  e->value = v;
  e->assigned = true;
}

void BasicInterpreter::Impl::setStringValue(VarElement* e, const std::string& text) {
  if (!running() || !e) return;
  e->text = text;
  e->assigned = true;
}

void BasicInterpreter::Impl::releaseVariables(VarList& list) {
  for (auto& r : list) {
    if (!r->aliasOf && r->name == "OPEN") flushPrintBuffer(nullptr);
  }
  list.clear();
}

/*
 * Links build output parsers into a chain in which each parser owns the next. Lines, the working
 * directory and flushes travel down the chain, while output and tasks come back up by signals, one
 * parent at a time. The base class changes nothing on the way; subclasses override the steps they
 * care about.
 */
#include "projectexplorer/IOutputParser.h"

namespace ProjectExplorer {

IOutputParser::IOutputParser() = default;

IOutputParser::~IOutputParser()
{
    delete m_pParser;
}

void IOutputParser::appendOutputParser(IOutputParser* in_pParser)
{
    if (!in_pParser)
        return;
    // Each parser passes the newcomer to its child until one without a child takes it.
    if (m_pParser) {
        m_pParser->appendOutputParser(in_pParser);
        return;
    }
    setChildParser(in_pParser);
}

// The caller owns the returned chain. Its signals are cut off, so it no longer reports to this
// parser.
IOutputParser* IOutputParser::takeOutputParserChain()
{
    IOutputParser* pParser = m_pParser;
    if (pParser)
        disconnect(pParser, nullptr, this, nullptr);
    m_pParser = nullptr;
    return pParser;
}

IOutputParser* IOutputParser::childParser() const
{
    return m_pParser;
}

void IOutputParser::setChildParser(IOutputParser* in_pParser)
{
    // Setting the same child again must stop here, or the delete below would destroy the parser
    // about to be kept.
    if (m_pParser == in_pParser)
        return;
    // This destroys the old child's whole chain; use takeOutputParserChain() first to keep it.
    delete m_pParser;
    m_pParser = in_pParser;
    if (!m_pParser)
        return;
    connect(m_pParser, &IOutputParser::addOutput, this, &IOutputParser::outputAdded);
    connect(m_pParser, &IOutputParser::addTask, this, &IOutputParser::taskAdded);
}

void IOutputParser::stdOutput(const QString& in_cLine)
{
    if (m_pParser)
        m_pParser->stdOutput(in_cLine);
}

void IOutputParser::stdError(const QString& in_cLine)
{
    if (m_pParser)
        m_pParser->stdError(in_cLine);
}

bool IOutputParser::hasFatalErrors() const
{
    return m_pParser && m_pParser->hasFatalErrors();
}

void IOutputParser::setWorkingDirectory(const QString& in_cFolder)
{
    if (m_pParser)
        m_pParser->setWorkingDirectory(in_cFolder);
}

void IOutputParser::flush()
{
    // A parser gives up its own held-back results before its child does.
    doFlush();
    if (m_pParser)
        m_pParser->flush();
}

void IOutputParser::doFlush() {}

QString IOutputParser::rightTrimmed(const QString& in_cText)
{
    int nEnd = in_cText.size();
    // Checking nEnd first keeps the index valid when the text is empty or all spaces, which gives
    // an empty result.
    while (nEnd > 0 && in_cText.at(nEnd - 1).isSpace())
        --nEnd;
    return in_cText.left(nEnd);
}

void IOutputParser::outputAdded(const QString& in_cText, BuildStep::OutputFormat in_nFormat)
{
    emit addOutput(in_cText, in_nFormat);
}

void IOutputParser::taskAdded(const Task& in_cTask, int in_nLinkedOutputLines, int in_nSkipLines)
{
    emit addTask(in_cTask, in_nLinkedOutputLines, in_nSkipLines);
}

} // namespace ProjectExplorer

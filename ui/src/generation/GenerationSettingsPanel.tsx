// The generation form: game version, loader, mod details and the prompt, with the main button.
import { useState } from 'react';
import { BookOpen, ChevronDown, ChevronRight, Sparkles, Wand2, Zap } from 'lucide-react';
import { Button } from '../ui/Button';
import { MAKER_SERVICE_ADDRESS } from '../mod/scaffold';
import { gameVersions, licenseOptions, loaderNames } from '../mod/versions';
import { hasOfficialDocumentation } from '../mod/knowledge';
import { useGeneration, useGenerationState } from './context';
import './GenerationSettingsPanel.css';

export const MIN_PROMPT_LENGTH = 10;

/** Whether the main button may start: not while thinking, and only with a prompt of ten characters or more. */
export function canGenerate(prompt: string, thinking: boolean): boolean {
  return !thinking && prompt.length >= MIN_PROMPT_LENGTH;
}

export function GenerationSettingsPanel() {
  const generation = useGeneration();
  const { openDialog } = generation.port;
  const prompt = useGenerationState((s) => s.prompt);
  const version = useGenerationState((s) => s.gameVersion);
  const loader = useGenerationState((s) => s.loader);
  const details = useGenerationState((s) => s.details);
  const hasMod = useGenerationState((s) => s.mod !== null);
  const status = useGenerationState((s) => s.generationStatus);
  const percent = useGenerationState((s) => s.progressPercent);
  const improving = useGenerationState((s) => s.improvingPrompt);
  const [detailsOpen, setDetailsOpen] = useState(false);
  const thinking = status === 'THINKING';
  const documented = hasOfficialDocumentation(version, loader);
  const setDetail = generation.setDetail;

  return (
    <aside className="gen-panel custom-scrollbar" data-testid="generation-panel">
      <header className="gen-panel__header">
        <h2 className="gen-panel__title">{hasMod ? 'Atualizar Mod' : 'Configuração'}</h2>
        <Button size="sm" variant="ghost" icon={<BookOpen size={14} />} onClick={() => openDialog('referenceCode')}>
          Conhecimento
        </Button>
      </header>

      <label className="field">
        Versão do Minecraft
        <select
          className="field__input custom-select"
          value={version}
          onChange={(event) => generation.setGameVersion(event.target.value)}
          data-testid="gen-version"
        >
          {gameVersions.map((entry) => (
            <option key={entry} value={entry}>
              {hasOfficialDocumentation(entry, loader) ? `${entry} ⚡` : entry}
            </option>
          ))}
        </select>
      </label>

      <div className="field">
        Mod Loader
        <div className="gen-panel__loaders">
          {loaderNames.map((entry) => (
            <button
              key={entry}
              type="button"
              className={`gen-panel__loader gen-panel__loader--${entry.toLowerCase()}${
                loader === entry ? ' gen-panel__loader--selected' : ''
              }`}
              aria-pressed={loader === entry}
              onClick={() => generation.setLoader(entry)}
            >
              {entry}
              {loader === entry && hasOfficialDocumentation(version, entry) && <Zap size={12} />}
            </button>
          ))}
        </div>
      </div>

      {documented ? (
        <div className="gen-panel__doc gen-panel__doc--active">
          <p className="gen-panel__doc-title">
            Knowledge Base Ativa <span className="gen-panel__badge">PRO</span>
          </p>
          <p className="gen-panel__doc-text">
            Documentação avançada para {loader} {version}
          </p>
          <div className="gen-panel__tags">
            {['Itens', 'Blocos', 'Receitas', 'DataGen'].map((tag) => (
              <span key={tag} className="gen-panel__tag">
                {tag}
              </span>
            ))}
          </div>
        </div>
      ) : (
        <div className="gen-panel__doc">
          <p className="gen-panel__doc-title">Modo Padrão</p>
          <p className="gen-panel__doc-text">
            Conhecimento genérico. Para melhores resultados, use Fabric 1.21.11 ou NeoForge 1.21/1.21.1
          </p>
        </div>
      )}

      {!hasMod && (
        <div className="gen-panel__details">
          <button
            type="button"
            className="gen-panel__details-toggle"
            aria-expanded={detailsOpen}
            onClick={() => setDetailsOpen((open) => !open)}
          >
            {detailsOpen ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
            Detalhes do Mod
          </button>
          {detailsOpen && (
            <div className="gen-panel__details-body">
              <label className="field">
                Nome do Mod
                <input
                  className="field__input"
                  value={details.name}
                  placeholder="Ex: Super Tools"
                  onChange={(e) => setDetail('name', e.target.value)}
                />
              </label>
              <label className="field">
                Seu Nome
                <input
                  className="field__input"
                  value={details.author}
                  placeholder="Seu Nick"
                  onChange={(e) => setDetail('author', e.target.value)}
                />
              </label>
              <label className="field">
                Licença
                <select
                  className="field__input custom-select"
                  value={details.license}
                  onChange={(e) => setDetail('license', e.target.value)}
                >
                  {licenseOptions.map((entry) => (
                    <option key={entry} value={entry}>
                      {entry}
                    </option>
                  ))}
                </select>
              </label>
              <label className="field">
                Website / Homepage
                <input
                  className="field__input"
                  value={details.website}
                  placeholder="https://meusite.com"
                  onChange={(e) => setDetail('website', e.target.value)}
                />
                <span className="gen-panel__note">Se deixar vazio, será usado: {MAKER_SERVICE_ADDRESS}</span>
              </label>
              <label className="field">
                Descrição Personalizada
                <textarea
                  className="field__input"
                  value={details.description}
                  placeholder="Descreva seu mod..."
                  onChange={(e) => setDetail('description', e.target.value)}
                />
                <span className="gen-panel__note">
                  Se deixar vazio, será usada uma descrição padrão automaticamente.
                </span>
              </label>
              <label className="field">
                Dependências
                <input
                  className="field__input"
                  value={details.dependencies}
                  placeholder="Ex: fabric-api, geckolib"
                  onChange={(e) => setDetail('dependencies', e.target.value)}
                />
              </label>
              <label className="field">
                Ícone (.png)
                <span className="gen-panel__file">
                  {details.icon ? details.icon.name : 'Clique para enviar...'}
                  <input
                    type="file"
                    accept="image/png"
                    onChange={(e) => setDetail('icon', e.target.files?.[0] ?? null)}
                  />
                </span>
              </label>
            </div>
          )}
        </div>
      )}

      <label className="field gen-panel__prompt">
        <span className="gen-panel__prompt-label">
          {hasMod ? 'O que deseja alterar?' : 'Descreva seu Mod'}
          {!hasMod && (
            <span className="gen-panel__prompt-tools">
              <Button
                size="sm"
                variant="ghost"
                icon={<Wand2 size={13} />}
                disabled={improving || prompt.length === 0 || thinking}
                onClick={() => void generation.improvePrompt()}
                data-testid="gen-improve"
              >
                Melhorar
              </Button>
              <span className="gen-panel__counter" data-testid="gen-counter">
                {prompt.length}/{MIN_PROMPT_LENGTH}
              </span>
            </span>
          )}
        </span>
        <textarea
          className="field__input"
          value={prompt}
          disabled={thinking}
          placeholder={
            hasMod
              ? 'Ex: Mude a cor da picareta para azul, adicione uma espada de esmeralda...'
              : 'Ex: Uma picareta de obsidiana que nunca quebra e minera 3x mais rápido...'
          }
          onChange={(e) => generation.setPrompt(e.target.value)}
          data-testid="gen-prompt"
        />
        {prompt.length > 0 && prompt.length < MIN_PROMPT_LENGTH && (
          <span className="gen-panel__hint" data-testid="gen-hint">
            Descreva pelo menos {MIN_PROMPT_LENGTH} caracteres para continuar.
          </span>
        )}
      </label>

      <Button
        variant="primary"
        icon={<Sparkles size={15} />}
        disabled={!canGenerate(prompt, thinking)}
        onClick={() => void generation.generate()}
        data-testid="gen-submit"
      >
        {thinking ? (hasMod ? 'Atualizando...' : 'Criando Mod...') : hasMod ? 'Aplicar Alterações' : 'Gerar Mod'}
      </Button>
      {thinking && (
        <div className="gen-panel__progress" aria-label={`${percent}%`}>
          <div className="gen-panel__progress-bar" style={{ width: `${percent}%` }} />
          <span>{percent}%</span>
        </div>
      )}
    </aside>
  );
}
